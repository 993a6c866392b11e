#pragma once
// The staff's accounts list, with the notices and gifts to every account,
// and the page of the notices sent so far. Access is the service's: a
// refusal shows as the page's error.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// Named "admin-contas"; loads the list at once.
GtkWidget* AdminPage(AppState& estado);
GtkWidget* AvisosGlobaisPage(AppState& estado);

} // namespace zerezi
