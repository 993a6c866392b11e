#pragma once
// The staff console's entry page: live counters and every shortcut.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

GtkWidget* AdminHubPage(AppState& estado);

} // namespace zerezi
