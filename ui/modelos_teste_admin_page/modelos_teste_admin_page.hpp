#pragma once
// Test models granted to accounts.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

GtkWidget* ModelosTesteAdminPage(AppState& estado);

} // namespace zerezi
