#pragma once
// The first page before any provider exists and before the welcome is skipped.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// A floating page; `estado` must outlive it.
GtkWidget* OnboardingPage(AppState& estado);

} // namespace zerezi
