#pragma once
// The dropdown that chooses the MCP servers of one conversation (or of the
// blank screen), at its least: one switch per configured external server.
#include <optional>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class Conversation;

// Anchored at `ancora`; named "seletor-mcp-da-conversa", each switch
// "mcp-conversa-<slug>". None: the open conversation, else the blank screen.
void abrirSeletorMcpDaConversa(AppState& estado, GtkWidget* ancora, std::optional<Conversation> conversa);

} // namespace zerezi
