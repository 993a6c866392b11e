#pragma once
// Moving a conversation into a folder, and switching whether it syncs with
// the account.
#include <optional>
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

namespace acoes {

// The folder chooser for one conversation, then the move.
base::Tarefa<void> moverParaPasta(AppState& estado, GtkWidget* origem, std::string conversaId);
// The new-folder dialog: the typed text, or none.
base::Tarefa<std::optional<std::string>> pedirNomeDePasta(GtkWidget* origem);
// Confirms, then flips the conversation's cloud flag.
base::Tarefa<void> alternarNuvem(AppState& estado, GtkWidget* origem, std::string conversaId);
// The cloud flag of the listed conversation; true when it is not listed.
bool sincroniza(const AppState& estado, const std::string& conversaId);

} // namespace acoes
} // namespace zerezi
