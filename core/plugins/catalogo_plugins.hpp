#pragma once
// The catalogue of installed plug-ins, kept in
// <application support>/plugins/catalogo.json: each groups components that
// already exist here under one name, is installed switched off and is
// switched on and off on its own, validated again on the way on.
#include <optional>
#include <string>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "core/plugin_manifesto/validador_plugin.hpp"

namespace zerezi {

class CatalogoPluginsZerezi : public base::Ouvivel {
public:
  static constexpr const char* kSchema = "zerezi.plugin-catalog.v1";

  static CatalogoPluginsZerezi& instance();

  // The catalogue file; a test points the folder elsewhere (empty: the default).
  static std::string arquivo();
  static void definirPastaParaTestes(std::optional<std::string> pasta);

  // Replaces the list with the file's; an unusable file is copied aside and
  // the catalogue starts empty. Never fails.
  base::Tarefa<void> carregar();
  bool carregado = false;

  // In installation order.
  std::vector<ManifestoPluginZerezi> itens() const { return plugins_; }

  // Validates, registers the manifest's MCP servers (off, without token) and
  // adds it switched off. Raises std::invalid_argument (the validator's texts,
  // a refused server) or std::logic_error (already installed); a refusal
  // leaves no server of this install behind.
  base::Tarefa<ManifestoPluginZerezi> instalar(ManifestoPluginZerezi manifesto,
                                               ComponentesDisponiveis componentesDisponiveis,
                                               std::vector<std::string> permissoesConhecidas);
  // Raises std::logic_error "Plugin não encontrado: <id>." for an id that is
  // not installed, or the validator's texts when switching on. The flag is the
  // plug-in's own: its components keep theirs.
  base::Tarefa<void> definirHabilitado(std::string id, bool habilitado, ComponentesDisponiveis componentesDisponiveis,
                                       std::vector<std::string> permissoesConhecidas);
  // An id that is not installed does nothing; the plug-in's MCP servers stay.
  base::Tarefa<void> remover(std::string id);

  void incluirParaTestes(ManifestoPluginZerezi plugin);
  void esvaziarParaTestes();

private:
  // Writes the file, then takes the list and tells the listeners.
  base::Tarefa<void> _persistir(std::vector<ManifestoPluginZerezi> novos);
  std::vector<ManifestoPluginZerezi> plugins_;
};

} // namespace zerezi
