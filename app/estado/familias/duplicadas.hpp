#pragma once
// Two local copies of one server conversation: finding them and joining
// their histories into one.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/estado/nucleo/familia.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class Conversation;
class ZiVidu;

// A local conversation that may still be waiting for its server copy.
bool podeSerGemeaPendente(const Conversation& conversa, const std::string& dono);
// Whether two first prompts say the same (case, spacing and a cut-off end aside).
bool mesmasFalas(const std::string& x, const std::string& y);

// Where a join came from and why.
struct JuncaoFeita {
  std::string caminho;
  std::string criterio;
};

class DuplicadasDaConta : public FamiliaDoEstado<DuplicadasDaConta> {
public:
  DuplicadasDaConta();
  ~DuplicadasDaConta();

  // Since start: every join done, and how many were reported one by one.
  std::vector<JuncaoFeita> juncoesFeitas;
  int juncoesRelatadas = 0;
  // Pair keys whose join waits for both conversations to be free.
  std::set<std::string> _juncoesAdiadas;
  // Between two looks at a busy pair; tests shorten it.
  std::chrono::milliseconds esperaDaJuncaoAdiada{5000};

  // Finds and joins duplicate pairs; the number of pairs joined.
  base::Tarefa<int> conferirDuplicadas(ZiVidu cliente);
  // The conversation that stays, or none when nothing was joined now
  // (the same conversation, or the join waits for both to be free).
  base::Tarefa<std::optional<Conversation>> _juntarDuplicadas(Conversation a, Conversation b, std::string caminho,
                                                               std::string criterio);
  // Joins the pair once neither is busy; started, not awaited.
  void _juntarQuandoLivre(std::string idA, std::string idB, std::string caminho, std::string criterio);

private:
  base::Tarefa<void> _esperarEJuntar(std::string chave, std::string idA, std::string idB, std::string caminho,
                                     std::string criterio);
  struct Internos;
  std::unique_ptr<Internos> internos_;
};

// The family inside the one state, for callers that include only this header.
DuplicadasDaConta& duplicadasDaConta(AppState& estado);
const DuplicadasDaConta& duplicadasDaConta(const AppState& estado);

} // namespace zerezi
