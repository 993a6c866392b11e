#pragma once
// The agent-profiles page: the account's profiles, newest change first,
// each opened in the editor, used through the found agents or deleted.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
struct PerfilAgente;

// Named "pagina-perfis-agentes"; a profile's card is "perfil-agente-<id>".
GtkWidget* PerfisAgentesPage(AppState& estado, bool embutida);
// Registers the page under the settings id "agentes".
void instalarPaginaDosPerfisDeAgentes();

// The line under a profile's name: scope, model and tools.
std::string resumoDoPerfilAgente(const PerfilAgente& perfil);

} // namespace zerezi
