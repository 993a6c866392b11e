#include "ui/vista/zez_captura.hpp"

#include <gtk/gtk.h>

namespace zerezi {

GtkWidget* ZezCaptura(GtkWidget* filho) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(caixa, "zez_captura");
  gtk_box_pack_start(GTK_BOX(caixa), filho, TRUE, TRUE, 0);
  gtk_widget_show(caixa);
  return caixa;
}

} // namespace zerezi
