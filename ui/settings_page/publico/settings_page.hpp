#pragma once
// The settings page: every preference and every configuration page, behind
// a side menu and a content pane when wide, or one menu and one section at a
// time when narrow.
#include <optional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// Named "pagina_ajustes"; opens first at the destination `destinoInicial`
// ("conta", "descobrir", "uso", "perfil", "provedores"…); an id that names no
// destination opens nothing.
GtkWidget* SettingsPage(AppState& estado, const std::string& destinoInicial);

// Opens `pagina` from inside a settings page (`origem` stands in it): on the
// content pane while wide, full-screen otherwise; `destinoId` is marked
// current while it is open. Outside a settings page it is pushed where
// `origem`'s pages go.
void abrirNosAjustes(GtkWidget* origem, GtkWidget* pagina, std::optional<std::string> destinoId = std::nullopt);

} // namespace zerezi
