#pragma once
// The website chats of the signed-in account: their list page, with each
// chat's embed code and actions, and the hub's entry tile that leads there.
#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// The hub's tile; a tap opens the list page.
GtkWidget* ChatDoSiteCartao();

class AppState;

// The list page, loading the chats as it is made; pushed by the caller.
// `estado` is the application state the connections hub opens over; none:
// the process's.
GtkWidget* ChatsDoSitePage(AppState* estado = nullptr);

// Pushes the list page on the navigator of `contexto` (the root one without
// it) and completes once the page is closed.
base::Tarefa<void> abrirChatsDoSite(GtkWidget* contexto, AppState* estado = nullptr);

} // namespace zerezi
