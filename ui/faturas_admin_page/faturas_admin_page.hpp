#pragma once
// Every account's charges, for staff.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

GtkWidget* FaturasAdminPage(AppState& estado);

} // namespace zerezi
