#pragma once
// The answer body as one selection area: the text views inside it are its
// pieces, kept in screen order while they stream in, and a selection begun
// in one clears the others.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// Makes `raiz` the area; its text views join when they are shown.
void SelecaoSegura(GtkWidget* raiz);
// Called by a text view when it is shown or leaves; no-op outside an area.
void entrarNaSelecaoSegura(GtkWidget* vistaDeTexto);
void sairDaSelecaoSegura(GtkWidget* vistaDeTexto);
// The text views of the area in their current order (tests).
int pecasDaSelecaoSegura(GtkWidget* raiz);

} // namespace zerezi
