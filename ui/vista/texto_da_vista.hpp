#pragma once
// The whole text a GtkTextView or its buffer holds.
#include <string>

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkTextBuffer GtkTextBuffer;

namespace zerezi::gtk {

std::string textoDaVista(GtkWidget* vistaDeTexto);
std::string textoDoBuffer(GtkTextBuffer* buffer);

} // namespace zerezi::gtk
