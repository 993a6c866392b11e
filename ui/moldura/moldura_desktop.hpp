#pragma once
// The application's own window frame: the title bar over the pages of the
// main window, and the window-wide shortcuts.
#include "ui/moldura/barra_de_titulo/zerezi_title_bar.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// The frame around `conteudo`; a floating widget named "moldura_desktop".
// Ctrl+N, Ctrl+comma, Ctrl+B and F11 work wherever the focus is inside it.
GtkWidget* MolduraDesktopZerezi(GtkWidget* conteudo, AcoesDaMoldura acoes);

// The frame's title bar, or nullptr.
GtkWidget* barraDaMoldura(GtkWidget* moldura);

// Safe-area wrapper around a page (no insets on the desktop).
GtkWidget* AreaSeguraDoTablet(GtkWidget* pagina);

} // namespace zerezi
