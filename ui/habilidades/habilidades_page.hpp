#pragma once
// The skills and connections hub, at its least: its connections tab with the
// official connectors block, and its MCP tab with the person's servers.
#include "core/mcp_loja/loja_mcp.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// `carregarLoja` replaces the store's loader (none: the account service's).
GtkWidget* HabilidadesPage(AppState& estado, bool embutida, CarregadorDaLojaMcp carregarLoja = {});

// Registers the hub as the "habilidades" page.
void instalarPaginaDeHabilidades();

} // namespace zerezi
