#pragma once
// The page of the conversations the current account has archived: open one
// or put it back in the sidebar.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// The page (named "conversas-arquivadas"); it follows the application state
// while it lives.
GtkWidget* ConversasArquivadasPage(AppState& estado);

// Opens the page in the layout area or as a page of the root navigator.
void abrirConversasArquivadas(AppState& estado);

} // namespace zerezi
