#include "mensagens/canais/rotulos_dos_modelos.hpp"

#include <gtk/gtk.h>

#include "ui/pecas/superficies.hpp"

namespace zerezi::rotulos_dos_modelos {

GtkWidget* rotulo(const std::string& texto, const char* css) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(l), PANGO_WRAP_WORD_CHAR);
  if (css) estilizar(l, css);
  return l;
}

GtkWidget* fraco(const std::string& texto) {
  GtkWidget* l = rotulo(texto, "label { font-size: 12px; }");
  gtk_style_context_add_class(gtk_widget_get_style_context(l), "dim-label");
  return l;
}

} // namespace zerezi::rotulos_dos_modelos
