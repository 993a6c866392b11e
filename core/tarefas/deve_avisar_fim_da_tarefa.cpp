#include "core/tarefas/deve_avisar_fim_da_tarefa.hpp"

namespace zerezi {

bool deveAvisarFimDaTarefa(const Tarefa& tarefa, OndeATarefaTerminou onde) {
  return !tarefa.ativa() && !onde.emPrimeiroPlano && !onde.daAutomacao;
}

} // namespace zerezi
