#pragma once
// Agent teams: plans split into fronts, each front run by a worker.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/tarefas/tarefa.hpp"

namespace zerezi {

struct FrenteDaEquipe {
  std::string id;
  std::string titulo;
  std::vector<std::string> escopo; // the paths the front owns
  std::int64_t orcamentoTokens = 0;
  std::string perfilId;
  std::string tarefaId; // the worker running it, once started
};

struct PlanoDeEquipe {
  std::string id;
  std::string conversaId;
  std::vector<FrenteDaEquipe> frentes;
};

class CoordenadorEquipes {
public:
  static CoordenadorEquipes& instance();

  // The plan, one of its fronts and the instruction; answers the started task.
  using IniciarTrabalhador =
      std::function<base::Tarefa<Tarefa>(const PlanoDeEquipe&, const FrenteDaEquipe&, std::string instrucao)>;
  IniciarTrabalhador iniciarTrabalhador;

  std::vector<PlanoDeEquipe> planos;

  base::Tarefa<void> carregar();
  // Its pending saves and starts.
  base::Tarefa<void> aguardarPendencias();
  // Follows a finished task into the plan whose front it ran.
  void sincronizarTarefa(const Tarefa& tarefa);
};

} // namespace zerezi
