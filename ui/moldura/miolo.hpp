#pragma once
// The page body: its content centred, never wider than a maximum.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// Wraps `filho`; takes the whole width it is given and lays `filho` out in
// the middle, at most `larguraMaxima` wide.
GtkWidget* Miolo(GtkWidget* filho, int larguraMaxima);

} // namespace zerezi
