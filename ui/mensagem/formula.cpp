#include "ui/mensagem/formula.hpp"

#include <gtk/gtk.h>

namespace zerezi {

// The source as text until typesetting lands.
GtkWidget* Formula(const std::string& tex, bool) {
  GtkWidget* rotulo = gtk_label_new(tex.c_str());
  gtk_widget_set_name(rotulo, "formula");
  gtk_style_context_add_class(gtk_widget_get_style_context(rotulo), "monospace");
  gtk_widget_show(rotulo);
  return rotulo;
}

} // namespace zerezi
