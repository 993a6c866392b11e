#include "ui/automacoes_zerezi_page/automacoes_zerezi_page.hpp"

#include <gtk/gtk.h>

namespace zerezi {

GtkWidget* AutomacoesZereziPage(AppState&, bool) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(caixa, "automacoes-zerezi-page");
  return caixa;
}

void instalarPaginaDeAutomacoesZerezi() {}

} // namespace zerezi
