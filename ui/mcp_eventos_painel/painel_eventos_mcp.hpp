#pragma once
// The notifications and scheduled reports of one MCP server with event tools.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class Mcp;
struct ServidorMcp;

// Named "mcp-eventos-painel"; fills the space it is given with a scrolled list.
GtkWidget* PainelEventosDoMcp(AppState& estado, const ServidorMcp& servidor, Mcp& mcp);

} // namespace zerezi
