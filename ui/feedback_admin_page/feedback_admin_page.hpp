#pragma once
// The staff's page of answer ratings, by model and environment.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

GtkWidget* FeedbackAdminPage(AppState& estado);

} // namespace zerezi
