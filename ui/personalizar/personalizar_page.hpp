#pragma once
// The customisation hub: plug-ins, skills, connections and MCP servers.
#include <optional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

GtkWidget* PersonalizarPage(AppState& estado, bool embutida = false);
// Registers the page as "personalizar" for the settings, the rail and the menus.
void instalarPaginaDePersonalizar();

} // namespace zerezi
