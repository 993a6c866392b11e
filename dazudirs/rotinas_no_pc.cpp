// The companions' routines that run on this computer.
#include "dazudirs/dazudirs_estado.hpp"

#include "core/automacoes/automacoes.hpp"
#include "core/registro_da_tarefa/tarefa.hpp"

namespace zerezi {

bool DazudirsEstado::podeExecutarRotina(const Automacao& automacao) const {
  return !pausadas.count(automacao.dazudirId);
}

base::Tarefa<void> DazudirsEstado::finalizarTarefaDaRotina(const Tarefa&) { co_return; }

} // namespace zerezi
