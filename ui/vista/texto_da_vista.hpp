#pragma once
// The whole text a GtkTextView holds.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi::gtk {

std::string textoDaVista(GtkWidget* vistaDeTexto);

} // namespace zerezi::gtk
