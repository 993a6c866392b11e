#pragma once
// Dismissing the notices shown at the top of the window.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// Every top notice on the overlay where `tela`'s notices go goes away now.
void esconderAvisos(GtkWidget* tela);

} // namespace zerezi
