#include "ui/chat/chips_de_contexto.hpp"

#include <gtk/gtk.h>

namespace zerezi {

namespace {

GtkWidget* vazia() {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_no_show_all(caixa, TRUE);
  return caixa;
}

} // namespace

GtkWidget* ChipsDeContexto(AppState&) { return vazia(); }

GtkWidget* FaixaDoPainel(AppState&, std::string) { return vazia(); }

} // namespace zerezi
