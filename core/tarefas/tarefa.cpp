#include "core/tarefas/tarefa.hpp"

namespace zerezi {

const char* nomeDoEstado(EstadoTarefa estado) {
  switch (estado) {
    case EstadoTarefa::rodando: return "rodando";
    case EstadoTarefa::terminou: return "terminou";
    case EstadoTarefa::falhou: return "falhou";
    case EstadoTarefa::cancelada: return "cancelada";
    case EstadoTarefa::pausada: return "pausada";
    case EstadoTarefa::interrompida: return "interrompida";
  }
  return "";
}

} // namespace zerezi
