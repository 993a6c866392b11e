#pragma once
// Whether the end of a task is announced on the desktop.
#include "core/tarefas/tarefa.hpp"

namespace zerezi {

// Only an ended task, and only while the application is not in front; a
// companion routine's run reports through the companion instead.
bool deveAvisarFimDaTarefa(const Tarefa& tarefa, bool emPrimeiroPlano, bool daAutomacao);

} // namespace zerezi
