#pragma once
// The body of the settings page's "Dazudirs" section: the account-wide
// companion choices and the pointer-following eyes of this computer.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// A column that follows the companion engine while shown.
GtkWidget* AjustesDasDazudirs(AppState& estado);

} // namespace zerezi
