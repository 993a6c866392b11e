#pragma once
// The staff's analytics dashboard, opened on the tab `aba`.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

GtkWidget* AnalyticsAdminPage(AppState& estado, const std::string& aba);

} // namespace zerezi
