#include "ui/ia_local_page/secoes.hpp"

#include <gtk/gtk.h>

#include "ui/ia_local_page/estado_da_pagina.hpp"

namespace zerezi {

GtkWidget* ServidorLocalPainel(IaLocal&) {
  GtkWidget* w = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_show(w);
  return w;
}

} // namespace zerezi
