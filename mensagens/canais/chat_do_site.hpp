#pragma once
// The website chats of the signed-in account: their list page, with each
// chat's embed code and actions, and the hub's entry tile that leads there.
#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// The hub's tile; a tap opens the list page.
GtkWidget* ChatDoSiteCartao();

// The list page, loading the chats as it is made; pushed by the caller.
GtkWidget* ChatsDoSitePage();

// Pushes the list page on the navigator of `contexto` (the root one without
// it) and completes once the page is closed.
base::Tarefa<void> abrirChatsDoSite(GtkWidget* contexto);

} // namespace zerezi
