#include "ui/uso/uso_page.hpp"

#include <gtk/gtk.h>

#include "app/estado/familias/bandeja_do_estado.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/ouvivel.hpp"
#include "base/tipos_gio.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

struct EstadoDaPagina {
  AppState* estado;
  GtkWidget* linha;
  base::Ouvivel::Id ouvinte = 0;
};

void preencherLinha(EstadoDaPagina* p) {
  const std::string& uso = bandejaDoEstado(*p->estado).usoResumido;
  gtk_label_set_text(GTK_LABEL(p->linha), uso.empty() ? t("Uso indisponível sem conta.") : uso.c_str());
}

} // namespace

GtkWidget* UsoPage::criar(AppState& estado) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_name(caixa, "uso_page");
  gtk_container_set_border_width(GTK_CONTAINER(caixa), 24);
  GtkWidget* titulo = gtk_label_new(t("Uso e limites"));
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "title");
  gtk_widget_set_halign(titulo, GTK_ALIGN_START);
  GtkWidget* linha = gtk_label_new("");
  gtk_widget_set_name(linha, "uso_page_resumo");
  gtk_widget_set_halign(linha, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(caixa), titulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), linha, FALSE, FALSE, 0);
  gtk_widget_show_all(caixa);

  auto* p = new EstadoDaPagina{&estado, linha};
  preencherLinha(p);
  p->ouvinte = nucleo(estado).adicionarOuvinte([p] { preencherLinha(p); });
  g_signal_connect_data(
      caixa, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
        auto* e = static_cast<EstadoDaPagina*>(d);
        if (e->ouvinte) nucleo(*e->estado).removerOuvinte(std::exchange(e->ouvinte, 0));
      }),
      p, [](gpointer d, GClosure*) { delete static_cast<EstadoDaPagina*>(d); }, G_CONNECT_DEFAULT);
  return caixa;
}

} // namespace zerezi
