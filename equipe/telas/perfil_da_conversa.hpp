#pragma once
// The profile of a team room or shared chat: its details panel in the
// standard dialog panel, kept up to date after each change made from it.
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "equipe/midias_da_conversa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// Reloads the room from the service: its room map, none when gone or failed.
using RecarregarSala = std::function<base::Tarefa<std::optional<nlohmann::json>>()>;

// Shows the panel over `contexto`'s window (at most 680 × 720; Escape or a
// click on the window behind closes it). Answers "saiu" when the person no
// longer sees the room after an action of it, else none.
base::Tarefa<std::optional<std::string>> mostrarPerfilDaConversa(GtkWidget* contexto, MidiasDaConversa midias,
                                                                 RecarregarSala recarregar, nlohmann::json sala);

// The panel's window on screen, or null.
GtkWidget* perfilDaConversaAberto();

} // namespace zerezi
