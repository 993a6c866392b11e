#pragma once
// Dismissing the app's notices shown at the top of the window.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// Every app notice goes; people's notices (from a team's inbox) stay. Called
// right before showing a message that replaces them.
void esconderAvisos();
// The same, from a screen (kept for its callers).
void esconderAvisos(GtkWidget* tela);

} // namespace zerezi
