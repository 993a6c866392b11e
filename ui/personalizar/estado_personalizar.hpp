#pragma once
// The hub's state and its pieces: the sections' table, the installed list
// and the plug-ins section the hub lends its search field to.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "data/registros/valor_json.hpp"
#include "ui/personalizar/personalizar_page.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct ManifestoPluginZerezi;
struct ServidorMcp;

struct DadosDaSecao {
  SecaoPersonalizar secao;
  const char* nome; // the value name, in element names
  const char* titulo;
  const char* descricao;
  const char* dica; // the search field's hint
  const char* icone;
  const char* categoria; // given to the skills hub; none for plug-ins
};
const std::vector<DadosDaSecao>& secoesPersonalizar();
const DadosDaSecao& dadosDaSecao(SecaoPersonalizar secao);

// One entry of the installed list.
struct Instalado {
  std::string id; // "plugin-", "habilidade-", "conexao-" or "mcp-" and the item's id
  std::string nome;
  std::string icone;
  SecaoPersonalizar secao;
  bool operator==(const Instalado&) const = default;
};
// Plug-ins (on or off), then the skills switched on and the connections
// connected of the cached catalogue, then the MCP servers switched on.
std::vector<Instalado> instaladosPersonalizar(const std::vector<ManifestoPluginZerezi>& plugins,
                                              const std::vector<ValorJson>& catalogo,
                                              const std::vector<ServidorMcp>& externos);

// The plug-ins section: the store and the installed plug-ins on two tabs,
// filtered by the hub's field, which it only reads.
struct OpcoesSecaoPlugins {
  GtkWidget* busca = nullptr;
  bool meusPlugins = false;
  // The person chose a tab (true: "Meus plugins"); the hub stores it and
  // calls repintarSecaoPlugins.
  std::function<void(bool meusPlugins)> aoEscolherAba;
};
// Named "plugins-lista"; loads the store at once.
GtkWidget* SecaoPlugins(OpcoesSecaoPlugins opcoes);
// Draws the section again for the tab, the search and the installed catalogue.
void repintarSecaoPlugins(GtkWidget* secao, bool meusPlugins);

// Icons of the customisation pages.
namespace icones_personalizar {
inline constexpr const char* kPlugin = "application-x-addon-symbolic";
inline constexpr const char* kHabilidade = "starred-symbolic";
inline constexpr const char* kConexao = "insert-link-symbolic";
inline constexpr const char* kMcp = "network-workgroup-symbolic";
} // namespace icones_personalizar

} // namespace zerezi
