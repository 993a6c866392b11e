#pragma once
// The three-step wizard that creates a team: name, logo and colour,
// invitations.
#include <optional>
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// Opens the wizard over `contexto`'s window (a tap outside does not close
// it): the new team's id, or none when closed without creating.
base::Tarefa<std::optional<std::string>> abrirCriarEquipe(GtkWidget* contexto);

} // namespace zerezi
