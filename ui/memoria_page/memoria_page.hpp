#pragma once
// The person's memories: on or off, written, edited, forgotten and synced.
#include <optional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

GtkWidget* MemoriaPage(AppState& estado, bool embutida = false);
// Registers the page as "memoria" for the settings, the rail and the menus.
void instalarPaginaDeMemoria();

} // namespace zerezi
