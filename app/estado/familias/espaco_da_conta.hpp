#pragma once
// The workspace shared by the account's devices: folders, projects and the
// mark of each conversation, merged with the service's copy.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/estado/nucleo/familia.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class Conversation;

// Code mode is a folder or project outside ZU mode.
bool codigoCanonico(const std::string& pasta, bool zu);
// Two lists of projects in their sync form, compared by name and place.
bool projetosDoEspacoDiferem(const nlohmann::json& a, const nlohmann::json& b);

class EspacoDaConta : public FamiliaDoEstado<EspacoDaConta> {
public:
  EspacoDaConta();
  ~EspacoDaConta();

  // One workspace sync at a time; a request during a run makes exactly one more.
  base::Tarefa<void> sincronizarEspaco();
  // Never fails: a failure is logged and the next run merges again.
  base::Tarefa<void> _sincronizarEspacoUmaVez();
  // The local owner's conversations.
  base::Tarefa<std::vector<Conversation>> conversasParaSincronizarEspaco();

  // Conversation keys the account's workspace marks as ZU mode. (The key →
  // folder map and its folders are `projetosDoEspaco` and `nomesDoEspaco`.)
  std::set<std::string> conversasZuDoEspaco;

private:
  base::Tarefa<void> _sincronizarEspacoSemGuarda();

  struct Internos;
  std::unique_ptr<Internos> internos_;
};

// The family inside the one state, for callers that include only this header.
EspacoDaConta& espacoDaConta(AppState& estado);
const EspacoDaConta& espacoDaConta(const AppState& estado);

} // namespace zerezi
