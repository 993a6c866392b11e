#include "core/plugins/catalogo_plugins.hpp"

namespace zerezi {

CatalogoPluginsZerezi& CatalogoPluginsZerezi::instance() {
  static CatalogoPluginsZerezi c;
  return c;
}

// Nothing is installed until the plug-in store lands.
base::Tarefa<void> CatalogoPluginsZerezi::carregar() {
  carregado = true;
  co_return;
}

} // namespace zerezi
