#include "ui/ia_local_page/contar_uso.hpp"

#include <gtk/gtk.h>

namespace zerezi {

GtkWidget* InterruptorContarUsoIaLocal(AppState&) {
  GtkWidget* w = gtk_switch_new();
  gtk_widget_set_name(w, "ia-local-contar-uso");
  gtk_widget_show(w);
  return w;
}

} // namespace zerezi
