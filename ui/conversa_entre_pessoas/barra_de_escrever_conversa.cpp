#include "ui/conversa_entre_pessoas/barra_de_escrever_conversa.hpp"

#include <gtk/gtk.h>

namespace zerezi {

GtkWidget* BarraDeEscreverConversa(GtkWidget* campo, GtkWidget* botao, const std::vector<GtkWidget*>& antes) {
  GtkWidget* fila = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(fila, "conversa-barra-de-escrever");
  for (GtkWidget* w : antes) {
    if (!w) continue;
    gtk_widget_set_valign(w, GTK_ALIGN_END);
    gtk_box_pack_start(GTK_BOX(fila), w, FALSE, FALSE, 0);
  }
  if (campo) {
    gtk_widget_set_valign(campo, GTK_ALIGN_END);
    gtk_widget_set_hexpand(campo, TRUE);
    gtk_box_pack_start(GTK_BOX(fila), campo, TRUE, TRUE, 0);
  }
  if (botao) {
    gtk_widget_set_valign(botao, GTK_ALIGN_END);
    gtk_widget_set_margin_start(botao, 4);
    gtk_box_pack_start(GTK_BOX(fila), botao, FALSE, FALSE, 0);
  }
  return fila;
}

} // namespace zerezi
