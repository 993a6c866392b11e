#pragma once
// The expandable account panel at the end of the conversation drawer on
// narrow layouts.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// Named "menu-da-conta"; starts collapsed. An ancestor may carry the drawer's
// closing as a `std::function<void()>*` under "zerezi-fechar-gaveta"; the
// panel calls it before it opens a page. `estado` must outlive it.
GtkWidget* MenuDaConta(AppState& estado);

// Fills the sidebar's account panel hook with `MenuDaConta`.
void instalarContaDaLateral(AppState& estado);

} // namespace zerezi
