#pragma once
// The workspace shared by the account's devices: folders, projects and the
// mark of each conversation, merged with the service's copy.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/estado/familia.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class Conversation;

class EspacoDaConta : public FamiliaDoEstado<EspacoDaConta> {
public:
  EspacoDaConta();
  ~EspacoDaConta();

  // One workspace sync at a time; a request during a run makes exactly one more.
  base::Tarefa<void> sincronizarEspaco();
  base::Tarefa<void> _sincronizarEspacoUmaVez();
  // The local owner's conversations.
  base::Tarefa<std::vector<Conversation>> conversasParaSincronizarEspaco();

  // Conversation keys the account's workspace marks as ZU mode. (The key →
  // folder map and its folders are `projetosDoEspaco` and `nomesDoEspaco`.)
  std::set<std::string> conversasZuDoEspaco;

private:
  struct Internos;
  std::unique_ptr<Internos> internos_;
};

} // namespace zerezi
