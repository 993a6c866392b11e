#pragma once
// The staff's live activity: who is online, tokens, models and languages.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

GtkWidget* AtividadeAdminPage(AppState& estado);

} // namespace zerezi
