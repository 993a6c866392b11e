#pragma once
// A card that floats over a link or a thumbnail while the pointer rests on
// it (or after a long press on a touch screen).
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi::previa_page {

// `filho` shows as usual; after 350 ms under the pointer `conteudo` shows in
// a card above it (below when there is no room), gone when the pointer
// leaves; a long touch keeps it for 8 s. Takes both widgets.
GtkWidget* PreviaFlutuante(GtkWidget* conteudo, GtkWidget* filho);

// The card's look for a light or dark scheme, as CSS for ".previa-flutuante".
std::string decoracaoDaPreviaFlutuante(bool escuro);

// Gives a popover of the caller's own (the message text's links) the card's
// look: the content fills it without inner margin.
void vestirPreviaFlutuante(GtkWidget* popover);

} // namespace zerezi::previa_page
