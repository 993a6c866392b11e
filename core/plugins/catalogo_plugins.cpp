#include "core/plugins/catalogo_plugins.hpp"

#include <algorithm>
#include <stdexcept>

namespace zerezi {

CatalogoPluginsZerezi& CatalogoPluginsZerezi::instance() {
  static CatalogoPluginsZerezi c;
  return c;
}

// Nothing is installed until plug-ins can be read from a manifest.
base::Tarefa<void> CatalogoPluginsZerezi::carregar() {
  carregado = true;
  co_return;
}

base::Tarefa<void> CatalogoPluginsZerezi::definirHabilitado(std::string id, bool habilitado, ComponentesDisponiveis,
                                                            std::vector<std::string>) {
  auto it = std::find_if(plugins_.begin(), plugins_.end(), [&](const auto& p) { return p.id == id; });
  if (it == plugins_.end()) throw std::runtime_error("Plugin não encontrado: " + id + ".");
  *it = it->copiarCom(habilitado);
  notifyListeners();
  co_return;
}

base::Tarefa<void> CatalogoPluginsZerezi::remover(std::string id) {
  const auto antes = plugins_.size();
  std::erase_if(plugins_, [&](const auto& p) { return p.id == id; });
  if (plugins_.size() != antes) notifyListeners();
  co_return;
}

void CatalogoPluginsZerezi::incluirParaTestes(ManifestoPluginZerezi plugin) {
  plugins_.push_back(std::move(plugin));
  notifyListeners();
}

void CatalogoPluginsZerezi::esvaziarParaTestes() {
  plugins_.clear();
  notifyListeners();
}

} // namespace zerezi
