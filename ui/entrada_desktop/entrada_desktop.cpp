#include "ui/entrada_desktop/entrada_desktop.hpp"

#include <gtk/gtk.h>

namespace zerezi {

GtkWidget* EntradaDesktop(CamposDaEntradaDesktop campos) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(caixa), campos.child, TRUE, TRUE, 0);
  return caixa;
}

} // namespace zerezi
