#pragma once
// The switch that lets the account's statistics count local-AI answers.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// A row with the switch "ia-local-contar-uso"; reads the setting at every build.
GtkWidget* InterruptorContarUsoIaLocal(AppState& estado);

} // namespace zerezi
