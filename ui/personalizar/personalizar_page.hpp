#pragma once
// The customisation hub: plug-ins, skills, connections and MCP servers.
#include <optional>
#include <string>

#include "core/mcp_loja/loja_mcp.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// In the order the side menu and the chips show them.
enum class SecaoPersonalizar { plugins, habilidades, conexoes, mcp };

// "plugins", "habilidades", "conexoes", "mcp".
const char* nomeDaSecaoPersonalizar(SecaoPersonalizar secao);

struct OpcoesPersonalizarPage {
  SecaoPersonalizar secao = SecaoPersonalizar::habilidades; // shown first
  bool embutida = false;
  // The MCP store's loader handed to the servers list (none: the service's).
  CarregadorDaLojaMcp carregarLojaMcp;
};

// Named "personalizar".
GtkWidget* PersonalizarPage(AppState& estado, OpcoesPersonalizarPage opcoes);
// On the skills section.
GtkWidget* PersonalizarPage(AppState& estado, bool embutida = false);
// Registers the page as "personalizar" (skills section) for the settings, the
// rail and the menus, and as "personalizar-conexoes" (connections section)
// for the notes that send the person to connect an account.
void instalarPaginaDePersonalizar();

} // namespace zerezi
