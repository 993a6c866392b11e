#include "ui/moldura/esconder_avisos.hpp"

#include <gtk/gtk.h>

#include "ui/moldura/aviso_no_topo.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

void esconderAvisos(GtkWidget* tela) {
  GtkWidget* o = FaixasDoTopo::sobreposicao();
  for (GtkWidget* w = tela; !o && w; w = gtk_widget_get_parent(w))
    if (GTK_IS_OVERLAY(w)) o = w;
  if (!o) return;
  auto* coluna = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(o), "zerezi-faixas"));
  if (coluna) gtk::esvaziar(coluna);
}

} // namespace zerezi
