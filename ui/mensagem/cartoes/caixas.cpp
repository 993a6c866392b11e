#include "ui/mensagem/cartoes/caixas.hpp"

#include <gtk/gtk.h>

namespace zerezi {

std::vector<GtkWidget*> filhosDaCaixa(GtkWidget* caixa) {
  std::vector<GtkWidget*> r;
  GList* l = gtk_container_get_children(GTK_CONTAINER(caixa));
  for (GList* f = l; f; f = f->next) r.push_back(GTK_WIDGET(f->data));
  g_list_free(l);
  return r;
}

void limparCaixa(GtkWidget* caixa) {
  for (GtkWidget* w : filhosDaCaixa(caixa)) gtk_widget_destroy(w);
}

} // namespace zerezi
