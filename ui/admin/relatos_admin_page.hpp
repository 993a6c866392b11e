#pragma once
// The staff page of support reports: the list the account service keeps,
// filtered and searched here, and the decisions staff take by hand. Access
// is the service's: a refusal shows as the page's error.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// Named "relatos-admin"; loads the list at once.
GtkWidget* RelatosAdminPage(AppState& estado);

// The origins of this application's own reports, as the list asks for them.
inline constexpr const char* kOrigensDesteApp = "chat-zerezi-ia,app-automatico";

} // namespace zerezi
