#include "ui/vista/ajudas_gtk.hpp"

#include <gtk/gtk.h>

namespace zerezi::gtk {

void aoClicar(GtkWidget* botao, std::function<void()> f) {
  auto* c = new std::function<void()>(std::move(f));
  g_signal_connect_data(
      botao, "clicked", G_CALLBACK(+[](GtkWidget*, gpointer d) { (*static_cast<std::function<void()>*>(d))(); }), c,
      [](gpointer d, GClosure*) { delete static_cast<std::function<void()>*>(d); }, static_cast<GConnectFlags>(0));
}

void definirTexto(GtkWidget* rotulo, const std::string& texto) {
  if (texto != gtk_label_get_text(GTK_LABEL(rotulo))) gtk_label_set_text(GTK_LABEL(rotulo), texto.c_str());
}

void esvaziar(GtkWidget* caixa) {
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(caixa));
  for (GList* l = filhos; l; l = l->next) gtk_widget_destroy(GTK_WIDGET(l->data));
  g_list_free(filhos);
}

} // namespace zerezi::gtk
