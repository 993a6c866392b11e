#pragma once
// Team conversations: creating channels, groups, direct and AI rooms, and
// opening a room where it belongs (an AI room as a shared chat, any other
// in the messages page).
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
struct ResumoEquipe;

// The application state the rooms open in; the start-up installs it.
void usarEstadoDasSalas(AppState *estado);

// `tipo` "direta", "grupo", "canal" or "ia" (anything else is "ia"); `ancora`
// is the menu entry the people picker hangs from.
base::Tarefa<void> criarConversaDaEquipe(GtkWidget *contexto,
                                         ResumoEquipe equipe, std::string tipo,
                                         GtkWidget *ancora);
base::Tarefa<void> abrirSalaDaEquipe(GtkWidget *contexto, std::string salaId,
                                     std::string equipeId);
// Whether a room is an AI room: the team inbox first, else the service; false
// on failure.
base::Tarefa<bool> ehConversaDeIa(std::string salaId);

} // namespace zerezi
