#pragma once
// What a finished task delivered: its project, whether the project's folder
// is on this computer, and the page to preview. Resolved on every build of
// a message, so the file checks are kept for 30 seconds per distinct
// (folder, candidate files) key, 64 keys at most.
#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/projetos/projetos.hpp"

namespace zerezi {

class AcaoDaIa;
class ExecucaoDaTarefa;

namespace cartoes {

using Relogio = std::chrono::steady_clock;

struct EntregaDaTarefa {
  Projeto projeto;
  std::optional<std::string> previa; // absolute path
  bool pastaLocal = false;

  // None unless the task is concluded with a valid proof and has a project.
  static std::optional<EntregaDaTarefa> resolver(const std::vector<AcaoDaIa>& acoes, const ExecucaoDaTarefa* tarefa,
                                                 const Projeto* projeto, bool (*ehEdicao)(const AcaoDaIa&),
                                                 Relogio::time_point agora = Relogio::now());
};

// The process-wide memory of resolved deliveries, oldest key first.
class ConferidasDaEntrega {
public:
  static constexpr std::size_t kMaximo = 64;
  static constexpr std::chrono::seconds kValidade{30};

  struct Entrada {
    Relogio::time_point em;
    bool pastaLocal = false;
    std::optional<std::string> previa;
  };

  static ConferidasDaEntrega& instance();

  // The entry when it is younger than kValidade.
  const Entrada* recente(const std::string& chave, Relogio::time_point agora) const;
  void guardar(const std::string& chave, Entrada entrada);
  std::size_t tamanho() const { return porChave_.size(); }
  bool contem(const std::string& chave) const { return porChave_.count(chave) > 0; }
  void limpar();

private:
  std::list<std::pair<std::string, Entrada>> ordem_;
  std::unordered_map<std::string, std::list<std::pair<std::string, Entrada>>::iterator> porChave_;
};

// The argument vector that opens a folder in the file manager: no shell,
// the folder made absolute.
std::vector<std::string> argumentosParaAbrirPasta(const std::string& pasta);

enum class AberturaDaPasta { aberta, naoEncontrada, falhou };
// Starts the file manager on `pasta`, detached; `lancar` starts an argument
// vector and says whether it started.
AberturaDaPasta abrirPasta(const std::string& pasta,
                           const std::function<bool(const std::vector<std::string>&)>& lancar);
// Starts an argument vector detached from this process (searched on PATH).
bool lancarDesanexado(const std::vector<std::string>& argumentos);

} // namespace cartoes
} // namespace zerezi
