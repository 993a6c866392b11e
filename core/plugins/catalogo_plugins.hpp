#pragma once
// The catalogue of installed plug-ins: each groups components that already
// exist here under one name, and is switched on and off on its own.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "core/plugin_manifesto/validador_plugin.hpp"

namespace zerezi {

class CatalogoPluginsZerezi : public base::Ouvivel {
public:
  static CatalogoPluginsZerezi& instance();

  base::Tarefa<void> carregar();
  bool carregado = false;

  // In installation order.
  std::vector<ManifestoPluginZerezi> itens() const { return plugins_; }

  // Raises std::runtime_error "Plugin não encontrado: <id>." for an id that
  // is not installed. The flag is the plug-in's own: its components keep
  // theirs.
  base::Tarefa<void> definirHabilitado(std::string id, bool habilitado, ComponentesDisponiveis componentesDisponiveis,
                                       std::vector<std::string> permissoesConhecidas);
  // An id that is not installed does nothing.
  base::Tarefa<void> remover(std::string id);

  void incluirParaTestes(ManifestoPluginZerezi plugin);
  void esvaziarParaTestes();

private:
  std::vector<ManifestoPluginZerezi> plugins_;
};

} // namespace zerezi
