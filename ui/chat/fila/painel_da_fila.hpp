#pragma once
// The prompt queue of a conversation, just above its compose box.
#include <functional>
#include <optional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// Follows the state and `conversaId` (asked at each redraw) by itself.
GtkWidget* PainelDaFilaDaConversa(AppState& estado, std::function<std::optional<std::string>()> conversaId,
                                  bool compacto = false);

} // namespace zerezi
