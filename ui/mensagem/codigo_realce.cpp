#include "ui/mensagem/codigo_realce.hpp"

#include <gtk/gtk.h>

namespace zerezi {

// Monospace text until highlighting lands.
GtkWidget* BlocoDeCodigo(const std::string&, const std::string& codigo) {
  GtkWidget* rotulo = gtk_label_new(codigo.c_str());
  gtk_widget_set_name(rotulo, "bloco_de_codigo");
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  gtk_label_set_selectable(GTK_LABEL(rotulo), TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(rotulo), "monospace");
  gtk_widget_show(rotulo);
  return rotulo;
}

} // namespace zerezi
