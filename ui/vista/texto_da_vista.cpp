#include "ui/vista/texto_da_vista.hpp"

#include <gtk/gtk.h>

namespace zerezi::gtk {

std::string textoDaVista(GtkWidget* vistaDeTexto) {
  return textoDoBuffer(gtk_text_view_get_buffer(GTK_TEXT_VIEW(vistaDeTexto)));
}

std::string textoDoBuffer(GtkTextBuffer* b) {
  GtkTextIter i, f;
  gtk_text_buffer_get_bounds(b, &i, &f);
  gchar* s = gtk_text_buffer_get_text(b, &i, &f, FALSE);
  std::string r = s ? s : "";
  g_free(s);
  return r;
}

} // namespace zerezi::gtk
