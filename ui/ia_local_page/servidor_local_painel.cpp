#include "ui/ia_local_page/secoes.hpp"

#include <gtk/gtk.h>

#include "ia_local/ia_local.hpp"
#include "ia_local/ponte/ponte_pc.hpp"
#include "ia_local/servidor_local/controlador_servidor.hpp"
#include "textos/idioma.hpp"
#include "ui/ia_local_page/estado_da_pagina.hpp"
#include "ui/pecas/miolo.hpp"

namespace zerezi {

// The controller tells nothing yet beyond stopping its servers: the tab
// shows the place, and its content grows with the controller.
GtkWidget* ServidorLocalPainel(IaLocal& ia) {
  (void)ia.servidorLocal();
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_margin_start(coluna, 16);
  gtk_widget_set_margin_end(coluna, 16);
  gtk_widget_set_margin_top(coluna, 16);
  gtk_widget_set_margin_bottom(coluna, 32);
  gtk_box_pack_start(GTK_BOX(coluna),
                     CartaoLocal({"network-server-symbolic", t("Servidor local"),
                                  std::string(t("Nenhum servidor rodando.")), nullptr, {}, "ia-local-servidor"}),
                     FALSE, FALSE, 0);
  GtkWidget* w = Miolo(coluna, 1180);
  gtk_widget_set_name(w, "ia-local-servidor-painel");
  gtk_widget_show_all(w);
  return w;
}

} // namespace zerezi
