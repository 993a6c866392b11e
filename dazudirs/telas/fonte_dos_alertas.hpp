#pragma once
// The chat page's alert source: it shows its child unchanged and, while on
// screen, evaluates the companions' alerts after each relevant change.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

GtkWidget* FonteDosAlertasDaDazudir(AppState& estado, GtkWidget* filho);

// What the alert store, the alerts' delivery and the mood watchers read of
// the application; start-up calls it once the state exists.
void ligarAlertasEHumorDasDazudirs(AppState& estado);

} // namespace zerezi
