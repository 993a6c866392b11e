#pragma once
// The strip at the top of a conversation that says its engine was replaced,
// until the person closes it.
#include <optional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// Follows `estado`, which must outlive it; hidden (taking no space) while the
// conversation has no notice.
GtkWidget* AvisoDoMotorDaConversa(AppState& estado, std::optional<std::string> conversaId);

namespace aviso_do_motor {
inline constexpr int kLarguraMaxima = 760;
} // namespace aviso_do_motor

} // namespace zerezi
