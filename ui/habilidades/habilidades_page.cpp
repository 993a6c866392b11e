#include "ui/habilidades/habilidades_page.hpp"

#include <gtk/gtk.h>

#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/conta_extra/conectores_oficiais.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/miolo.hpp"

namespace zerezi {

GtkWidget* HabilidadesPage(AppState& estado, bool embutida) {
  GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  GtkWidget* aba = gtk_label_new(t("Conexões"));
  gtk_widget_set_name(aba, "habilidades-aba-conexao");
  gtk_widget_set_halign(aba, GTK_ALIGN_START);
  gtk_style_context_add_class(gtk_widget_get_style_context(aba), "dim-label");
  gtk_box_pack_start(GTK_BOX(corpo), aba, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(corpo), ConectoresOficiais(estado), FALSE, FALSE, 0);
  return conta_extra::pagina("pagina-habilidades", conta_extra::cabecalho(t("Habilidades"), embutida),
                             Miolo(corpo, 620));
}

void instalarPaginaDeHabilidades() {
  PaginasDosAjustes::registrar("habilidades",
                               [](AppState& estado, bool embutida) { return HabilidadesPage(estado, embutida); });
}

} // namespace zerezi
