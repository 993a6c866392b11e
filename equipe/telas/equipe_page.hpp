#pragma once
// The team pages: the team's own page (six tabs under the team's header, or
// an invitation to create or join one) and the page a team notice opens.
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// The team's page, pushed as a full page; `equipeId` is made active on
// opening and `convite` is shown as an invitation once loaded.
GtkWidget* ConfiguracoesDaEquipePage(std::string equipeId = {}, std::string convite = {});
void abrirConfiguracoesDaEquipe(std::string equipeId = {}, std::string convite = {});

// Opens (POST /<team>/salas, tipo "direta") the direct conversation with a
// member; a failure is a notice on `contexto` while it is shown.
base::Tarefa<void> conversaDiretaNaEquipe(GtkWidget* contexto, std::string equipeId, std::string userId);

// What a team notice opens: the messages page for that team, room or
// invitation.
void abrirEquipePage(AppState& estado, std::string equipe, std::string sala, std::string convite);

} // namespace zerezi
