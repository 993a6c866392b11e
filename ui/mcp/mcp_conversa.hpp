#pragma once
// The dropdown that chooses the MCP servers of one conversation (or of the
// blank screen), at its least: one switch per configured external server.
#include <functional>
#include <optional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class Conversation;

// Anchored at `ancora`; named "seletor-mcp-da-conversa", each switch
// "mcp-conversa-<slug>". None: the open conversation, else the blank screen.
void abrirSeletorMcpDaConversa(AppState& estado, GtkWidget* ancora, std::optional<Conversation> conversa);

// The names of the conversation's active servers, ", " between them; empty
// when none is active.
std::string rotuloMcpDaConversa(const AppState& estado, const Conversation* conversa);

// The compose box's pill of the conversation's servers ("pastilha-mcp"): on
// while one is active, a lock when one is pinned; a tap opens the chooser.
// `conversa` is read at the tap (none: the open conversation).
GtkWidget* PastilhaMcp(AppState& estado, std::function<const Conversation*()> conversa, bool compacta);

} // namespace zerezi
