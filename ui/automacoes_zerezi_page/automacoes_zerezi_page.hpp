#pragma once
// "Automações do Zerezi": the person's hooks and installed plug-ins.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// Named "automacoes-zerezi-page"; rebuilds on each change of either catalogue.
GtkWidget* AutomacoesZereziPage(AppState& estado, bool embutida);
// Registers the page under the settings id "automacoes-zerezi".
void instalarPaginaDeAutomacoesZerezi();

} // namespace zerezi
