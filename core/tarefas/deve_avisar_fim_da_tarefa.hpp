#pragma once
// Whether the end of a task is announced on the desktop.
#include "core/registro_da_tarefa/tarefa.hpp"

namespace zerezi {

// Only an ended task, and only while the application is not in front; a
// companion routine's run reports through the companion instead.
struct OndeATarefaTerminou {
  bool emPrimeiroPlano = false; // the application is in front
  bool daAutomacao = false;     // a companion routine's run
};
bool deveAvisarFimDaTarefa(const Tarefa& tarefa, OndeATarefaTerminou onde);

} // namespace zerezi
