#pragma once
// "Servidores de pesquisa": when conversations search the web, automatic
// mode or one of the person's own search servers, and the list of servers
// with the dialog that adds, edits and tests them.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

GtkWidget* PesquisaWebPage(AppState& estado, bool embutida);
// Registers the page under "pesquisa".
void instalarPaginaDePesquisaWeb();

} // namespace zerezi
