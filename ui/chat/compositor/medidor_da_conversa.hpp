#pragma once
// The conversation meter of the compose box: how full the context window
// is; its detail opens the usage sheet.
#include <functional>
#include <optional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// Follows the state and `conversaId` (asked at each redraw) by itself.
GtkWidget* MedidorDaConversa(AppState& estado, std::function<std::optional<std::string>()> conversaId);

} // namespace zerezi
