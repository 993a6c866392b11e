#pragma once
// The context menu of a customer conversation in the inbox list: opening it
// here or in a window of its own, the read marks, the service actions the
// user's role allows and copying the visitor's e-mail or phone.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/tarefa.hpp"
#include "ui/menus/menu_com_secoes.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class ContaMensageiro;
struct ConversaMsg;

// A website chat served by the messaging service itself ("site:w" and 16
// lower-case hex digits), whose actions go to the website-chat routes.
bool siteGerenciavel(std::string_view contaId);

// The menu's entries for a conversation and its account (none when the
// account is unknown), in order. `naJanelaDeMensagens`: this process is a
// messages window, which cannot pop out another one.
std::vector<ItemDoMenu<std::string>> acoesDaConversaCliente(const ConversaMsg& conversa, const ContaMensageiro* conta,
                                                           bool naJanelaDeMensagens);
// The same, for this process.
std::vector<ItemDoMenu<std::string>> acoesDaConversaCliente(const ConversaMsg& conversa, const ContaMensageiro* conta);

// Shows the menu for `conversa` and carries out the choice; `aoAbrir` opens
// the conversation in the caller's page. With a position (in the coordinates
// of `contexto`'s toplevel) the menu opens there, else it hangs under
// `contexto` (the menu key on a row). Notices and dialogs appear over
// `contexto`; nothing is done once it is gone or the account changed.
// Completes when the choice was carried out, or at once when nothing shows.
base::Tarefa<void> mostrarMenuConversaCliente(GtkWidget* contexto, std::optional<largura::Ponto> posicao,
                                              ConversaMsg conversa, std::function<void()> aoAbrir);

// Fire-and-forget form for signal handlers.
void abrirMenuConversaCliente(GtkWidget* contexto, std::optional<largura::Ponto> posicao, const ConversaMsg& conversa,
                              std::function<void()> aoAbrir);

} // namespace zerezi
