#pragma once
// "Navegadores conectados": the browser integration's switch, pairing (the
// shown code and the requests to confirm) and the connected browsers, each
// with its disconnect button. Opening it starts the bridge.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

GtkWidget* NavegadoresPage(AppState& estado, bool embutida);
// Registers the page under "navegadores".
void instalarPaginaDosNavegadores();

} // namespace zerezi
