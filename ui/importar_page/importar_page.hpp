#pragma once
// Conversations brought in from other assistants' logs on this computer.
#include <optional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

GtkWidget* ImportarPage(AppState& estado, bool embutida = false);
// Registers the page as "importar" for the settings, the rail and the menus.
void instalarPaginaDeImportar();

} // namespace zerezi
