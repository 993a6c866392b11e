#include <algorithm>

#include "core/tarefas/tarefas.hpp"

namespace zerezi {

void Tarefas::limparTerminadas() {
  const auto fim = std::remove_if(lista.begin(), lista.end(), [this](const Tarefa& t) {
    return !t.agente && pertenceAContaAtual(t) && t.estado != EstadoTarefa::rodando &&
           t.estado != EstadoTarefa::pausada;
  });
  if (fim == lista.end()) return;
  lista.erase(fim, lista.end());
  base::disparar(_persistir(), "gravar as tarefas");
  notifyListeners();
}

} // namespace zerezi
