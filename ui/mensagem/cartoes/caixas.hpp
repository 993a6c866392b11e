#pragma once
// The children of a container, and emptying one, for the cards that redraw
// their parts in place.
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

std::vector<GtkWidget*> filhosDaCaixa(GtkWidget* caixa);
void limparCaixa(GtkWidget* caixa);

} // namespace zerezi
