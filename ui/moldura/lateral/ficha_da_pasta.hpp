#pragma once
// The folder card: what the application knows of a sidebar folder, its
// project and its connection, anchored to the folder's header.
#include <cstdint>
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// Completes when the card closes, or at once when the header left the screen
// (or the account changed) while its values were worked out.
base::Tarefa<void> fichaDaPasta(GtkWidget* cabecalho, AppState& estado, std::string nome, std::int64_t quantidade);

} // namespace zerezi
