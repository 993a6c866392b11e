#pragma once
// "O que dá para fazer aqui": a fixed tour of features people tend not to
// find alone, with the way to each. It loads and stores nothing.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// `embutida`: inside the settings' content pane, with a plain heading
// instead of a back button.
GtkWidget* DescobrirPage(bool embutida = false);

} // namespace zerezi
