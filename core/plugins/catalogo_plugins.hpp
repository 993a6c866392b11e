#pragma once
// The catalogue of installed plug-ins: each groups components that already
// exist here under one name, and is switched on and off on its own.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

enum class TipoComponentePlugin { habilidade, mcp, agente, hook };

std::string nomeDoTipoDeComponente(TipoComponentePlugin tipo);

// One component a plug-in includes, by its kind and its id within the kind.
struct ReferenciaComponentePlugin {
  TipoComponentePlugin tipo = TipoComponentePlugin::habilidade;
  std::string id;

  // "<kind>:<id>", as shown and as reported.
  std::string chave() const { return nomeDoTipoDeComponente(tipo) + ":" + id; }
  bool operator==(const ReferenciaComponentePlugin&) const = default;
};

// An installed plug-in, as much of it as the catalogue lists.
struct ManifestoPluginZerezi {
  std::string id;
  std::string nome;
  std::string versao;
  std::vector<ReferenciaComponentePlugin> componentes;
  bool habilitado = false;

  ManifestoPluginZerezi copiarCom(bool ligado) const {
    ManifestoPluginZerezi c = *this;
    c.habilitado = ligado;
    return c;
  }
  bool operator==(const ManifestoPluginZerezi&) const = default;
};

// What exists on this computer, per component kind; a kind left out counts
// as having nothing.
using ComponentesDisponiveis = std::map<TipoComponentePlugin, std::set<std::string>>;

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
