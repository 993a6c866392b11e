#pragma once
// Feeds the stall watchdog from the window: when each frame ended, how long
// its build (update and layout) and raster (paint) phases took, the window's
// life-cycle state and whether screen readers are served.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// Any widget of the main window; the window is followed once it is realized.
// Once per process: later calls do nothing.
void vigiarQuadrosDaJanela(GtkWidget* daJanela);

} // namespace zerezi
