#include "ui/mensagem/divisor_turno.hpp"

#include <gtk/gtk.h>

#include "data/registros/message.hpp"

namespace zerezi {

bool divisor_turno::separarTurnos(const Message* anterior, const Message& atual) {
  return anterior && anterior->role == "assistant" && atual.role == "user";
}

GtkWidget* DivisorDeTurno() {
  GtkWidget* linha = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_style_context_add_class(gtk_widget_get_style_context(linha), "divisor-de-turno");
  gtk_widget_set_margin_start(linha, 16);
  gtk_widget_set_margin_end(linha, 16);
  gtk_widget_set_margin_top(linha, 18);
  gtk_widget_set_margin_bottom(linha, 18);
  gtk_widget_set_opacity(linha, 0.55);
  gtk_widget_show(linha);
  return linha;
}

} // namespace zerezi
