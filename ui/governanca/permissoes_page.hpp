#pragma once
// The permissions settings page at its least: each of the twelve
// capabilities with its setting (deny, ask, allow), changed in place.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// Named "pagina-de-permissoes"; each choice is "porta-<capability id>".
GtkWidget* PermissoesPage();

} // namespace zerezi
