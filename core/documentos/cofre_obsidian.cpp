#include "core/documentos/cofre_obsidian.hpp"

#include "data/preferencias/store.hpp"

namespace zerezi {

CofreObsidian& CofreObsidian::instance() {
  static CofreObsidian c;
  return c;
}

base::Tarefa<void> CofreObsidian::carregar() { return carregar(Store::instance()); }

base::Tarefa<void> CofreObsidian::carregar(Store& store) {
  pasta = store.cofreObsidian();
  co_return;
}

} // namespace zerezi
