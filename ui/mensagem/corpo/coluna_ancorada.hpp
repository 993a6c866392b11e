#pragma once
// A column that grows at its top and moves as one: its child sits at the
// bottom of a tall window of its own. A child growing upwards leaves what it
// held where it was, and the column moving (the room above it let go or
// raised) moves one window; in GTK 3 a move of a widget without a window
// allocates again every widget inside it, a thousand in a long answer.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// A floating container named "coluna-ancorada" around `filho`.
GtkWidget* ColunaAncorada(GtkWidget* filho);

} // namespace zerezi
