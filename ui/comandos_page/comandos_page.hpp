#pragma once
// The saved slash-commands page: the person's commands and the project's,
// the person's edited and deleted here, the project's only shown.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// Named "pagina-comandos"; a command's card is "comando-<name>".
GtkWidget* ComandosPage(AppState& estado, bool embutida);
// Registers the page under the settings id "comandos".
void instalarPaginaDosComandos();

} // namespace zerezi
