#pragma once
// The strip over the main window's conversation that tells of a newer
// version: its download, its check, the install button or the failure.
// Hidden while there is nothing to say or decide.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// Follows the updater while it is on screen; a tap on its texts opens the
// update page.
GtkWidget* UpdateBanner();

} // namespace zerezi
