#pragma once
// The agent-profiles settings page at its least: the account's profiles,
// newest change first, each removable, and a form that creates one.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// Named "pagina-perfis-agentes"; a profile's row is "perfil-agente-<id>".
GtkWidget* PerfisAgentesPage(AppState& estado, bool embutida);
// Registers the page under the settings id "agentes".
void instalarPaginaDosPerfisDeAgentes();

} // namespace zerezi
