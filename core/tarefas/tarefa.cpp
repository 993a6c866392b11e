#include "core/tarefas/tarefa.hpp"

#include <algorithm>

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

bool Tarefa::permiteFerramenta(const std::string& nome) const {
  if (!ferramentasPermitidas) return true;
  return std::find(ferramentasPermitidas->begin(), ferramentasPermitidas->end(), nome) != ferramentasPermitidas->end();
}

} // namespace zerezi
