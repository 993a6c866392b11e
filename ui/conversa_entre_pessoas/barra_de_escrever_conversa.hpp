#pragma once
// The row of a person-to-person compose area.
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// "conversa-barra-de-escrever": the `antes` widgets in their order, then
// `campo` taking the rest of the width, 4 px, then `botao`; all aligned to
// their bottom edge, so a growing field keeps the buttons at its last line.
GtkWidget* BarraDeEscreverConversa(GtkWidget* campo, GtkWidget* botao, const std::vector<GtkWidget*>& antes = {});

} // namespace zerezi
