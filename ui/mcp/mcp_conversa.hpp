#pragma once
// The choice of a conversation's MCP servers: the selector panel, its rows'
// texts and the composer's pill. The label of the active servers is
// rotuloMcpDaConversa (app/chat/contexto_do_chat.hpp).
#include <functional>
#include <optional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class Conversation;
class Mcp;
struct ServidorMcp;

// Anchored at `ancora`, 390 wide; named "seletor-mcp-da-conversa", each
// row's control "mcp-conversa-<slug>" (a switch, the pinned lock or the
// "Nova conversa" button). None: the open conversation, else the blank chat.
// Drawn again whenever the state or the servers change.
void abrirSeletorMcpDaConversa(AppState& estado, GtkWidget* ancora, std::optional<Conversation> conversa);

// A selector row's status: off, of another computer, connecting, the tool
// count, or the last error without its "Exception:".
std::string estadoMcpNoSeletor(const Mcp& mcp, const ServidorMcp& servidor);
// Why the server cannot be switched on in the conversation (none: the open
// one, else the blank chat), translated; none when it can.
std::optional<std::string> motivoBloqueioMcp(const AppState& estado, const ServidorMcp& servidor,
                                             const Conversation* conversa);
// A full-width notice box with one text ("aviso-mcp").
GtkWidget* AvisoMcp(const std::string& texto);

// The compose box's pill of the conversation's servers ("pastilha-mcp"): on
// while one is active, a lock when one is pinned; a tap opens the selector.
// `conversa` is read at the tap (none: the open conversation).
GtkWidget* PastilhaMcp(AppState& estado, std::function<const Conversation*()> conversa, bool compacta);

} // namespace zerezi
