#include "core/governanca/perfis_agente.hpp"

#include "data/preferencias/store.hpp"

namespace zerezi {

PerfisAgente& PerfisAgente::instance() {
  static PerfisAgente p;
  return p;
}

base::Tarefa<void> PerfisAgente::carregar() { return carregar(Store::instance()); }

base::Tarefa<void> PerfisAgente::carregar(Store& store) {
  salvos = store.perfisAgente();
  carregado = true;
  co_return;
}

} // namespace zerezi
