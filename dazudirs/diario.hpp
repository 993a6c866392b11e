#pragma once
// The logbook of a companion's missions: one small JSON file per account and
// companion on this computer, so a mission's next round starts from what the
// last rounds confirmed.
#include <chrono>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/tarefa.hpp"

namespace zerezi {

namespace banco {
class Fila;
}

// Codes: "diary_account_required", and "diary_unreadable" for a file that
// holds something else than a logbook.
class ErroDoDiario : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// One round of a mission (the parallel tasks' journal has its own EntradaDoDiario).
struct EntradaDoDiarioDeBordo {
  std::string id; // the task of the round
  std::string quando;
  std::string resumo;
  std::string proximo;
  std::string objetivo;
  bool concluida = false;
};

struct CadernoDaDazudir {
  std::string resumo;                           // what no longer fits in the entries
  std::vector<EntradaDoDiarioDeBordo> entradas; // oldest first

  // What the next round is given to carry on from.
  std::string checkpoint() const;
};

// The first `maximo` code points of the text.
std::string apararDiario(std::string_view texto, std::size_t maximo);
// Local time, milliseconds always and microseconds when there are any.
std::string quandoDoDiario(std::chrono::system_clock::time_point momento);

class DiarioDeBordo {
public:
  static constexpr std::size_t kEntradas = 12;
  static constexpr std::size_t kTexto = 600;
  static constexpr std::size_t kResumo = 2000;

  static DiarioDeBordo& instance();
  DiarioDeBordo();
  ~DiarioDeBordo();

  // <support folder>/dazudirs-diario/<sha256 of the account>/<sha256 of the companion>.json
  static std::string arquivo(const std::string& conta, const std::string& dazudirId);

  // Once per task id; appends and reads take turns, so a read never sees a
  // half-made append and a failed one does not hold up the next.
  base::Tarefa<void> anexar(std::string conta, std::string dazudirId, EntradaDoDiarioDeBordo entrada);
  base::Tarefa<CadernoDaDazudir> ler(std::string conta, std::string dazudirId);

private:
  std::unique_ptr<banco::Fila> vez_;
};

} // namespace zerezi
