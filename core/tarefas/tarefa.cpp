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

std::string rotuloDaConsultaDeTarefa(const Tarefa& tarefa) {
  std::string estado;
  switch (tarefa.estado) {
    case EstadoTarefa::rodando: estado = "rodando"; break;
    case EstadoTarefa::pausada: estado = "pausada"; break;
    case EstadoTarefa::terminou:
    case EstadoTarefa::falhou:
      if (tarefa.codigoSaida && *tarefa.codigoSaida != 0)
        estado = "falhou (saída " + std::to_string(*tarefa.codigoSaida) + ")";
      else
        estado = tarefa.estado == EstadoTarefa::terminou ? "concluída" : "falhou";
      break;
    case EstadoTarefa::cancelada:
    case EstadoTarefa::interrompida: estado = "parada"; break;
  }
  return tarefa.titulo + " — " + estado;
}

bool Tarefa::permiteFerramenta(const std::string& nome) const {
  if (ferramentasPermitidas &&
      std::find(ferramentasPermitidas->begin(), ferramentasPermitidas->end(), nome) == ferramentasPermitidas->end())
    return false;
  return !perfilAgente || perfilAgente->permiteFerramenta(nome);
}

} // namespace zerezi
