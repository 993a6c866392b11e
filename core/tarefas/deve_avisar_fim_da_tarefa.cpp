#include "core/tarefas/deve_avisar_fim_da_tarefa.hpp"

namespace zerezi {

bool deveAvisarFimDaTarefa(const Tarefa& tarefa, bool emPrimeiroPlano, bool daAutomacao) {
  return !tarefa.ativa() && !emPrimeiroPlano && !daAutomacao;
}

} // namespace zerezi
