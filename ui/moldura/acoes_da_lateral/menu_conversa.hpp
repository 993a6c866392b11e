#pragma once
// The menu of a conversation row of the sidebar and what its entries do.
#include <string>

#include "base/tarefa.hpp"
#include "ui/dialogos/dialogos_das_acoes.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

namespace acoes {

// Reads the conversation, shows the menu at `lugar` and runs the choice;
// stops quietly when the sidebar goes, the account changes or the
// conversation is someone else's.
base::Tarefa<void> menuDaConversa(AppState& estado, GtkWidget* linha, std::string conversaId, LugarDoMenu lugar);

// The conversation as a Markdown file the person places.
base::Tarefa<void> exportarConversa(AppState& estado, GtkWidget* origem, std::string conversaId);

} // namespace acoes
} // namespace zerezi
