#pragma once
// Found agents at their least: a profile adopted from elsewhere (its
// `destino_descoberto` says where) is reviewed and then put to use in a
// conversation of its own.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
struct PerfilAgente;

// The key the profile screens file profiles under: the signed-in account's
// e-mail, else the local account, trimmed and lower-cased.
std::string contaDosPerfis(AppState& estado);

// Shows the profile's name and instructions; on "Usar este agente" a new
// conversation opens with them (origin "Agentes encontrados") and the layout
// area's screens close. A failure is a notice.
void abrirPerfilEncontrado(GtkWidget* origem, AppState& estado, const PerfilAgente& perfil);

// The account's found profiles, each with "Usar este agente". Named
// "pagina-agentes-encontrados"; a row is "agente-encontrado-<id>".
// `embutida`: inside a window of its own, without the back button.
GtkWidget* AgentesEncontradosPage(AppState& estado, bool embutida = false);

} // namespace zerezi
