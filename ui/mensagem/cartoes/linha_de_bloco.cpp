#include "ui/mensagem/cartoes/linha_de_bloco.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "ui/mensagem/cartoes/estilo_dos_cartoes.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"

namespace zerezi {
namespace {

GtkWidget* rotuloDaLinhaDeBloco(const char* nome, const char* classe, const std::string& texto,
                                const std::optional<std::uint32_t>& cor) {
  GtkWidget* l = gtk_label_new(nullptr);
  gtk_widget_set_name(l, nome);
  pintarRotulo(l, texto, cor ? &*cor : nullptr);
  gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(l), TRUE);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  adicionarClasse(l, classe);
  return l;
}

} // namespace

GtkWidget* LinhaDeBloco(EntradasDaLinhaDeBloco e) {
  instalarEstiloDosCartoes();
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_name(linha, "linha-de-bloco");
  gtk_widget_set_size_request(linha, -1, 28);
  GtkWidget* botao = gtk_button_new();
  gtk_widget_set_name(botao, e.nome.c_str());
  gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
  adicionarClasse(botao, "linha-de-bloco");
  GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  GtkWidget* caixaDoIcone = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_size_request(caixaDoIcone, 18, 18);
  gtk_widget_set_margin_end(caixaDoIcone, 8);
  if (e.icone) gtk_box_set_center_widget(GTK_BOX(caixaDoIcone), e.icone);
  gtk_box_pack_start(GTK_BOX(dentro), caixaDoIcone, FALSE, FALSE, 0);
  GtkWidget* titulo = rotuloDaLinhaDeBloco("titulo-do-cartao", "titulo-do-bloco", e.titulo, e.corTitulo);
  if (e.resumo.empty()) {
    gtk_box_pack_start(GTK_BOX(dentro), titulo, TRUE, TRUE, 0);
  } else {
    // Five equal columns: three for the title, two for the summary.
    GtkWidget* textos = gtk_grid_new();
    gtk_grid_set_column_homogeneous(GTK_GRID(textos), TRUE);
    gtk_grid_set_column_spacing(GTK_GRID(textos), 7);
    gtk_widget_set_hexpand(titulo, TRUE);
    gtk_grid_attach(GTK_GRID(textos), titulo, 0, 0, 3, 1);
    GtkWidget* resumo = rotuloDaLinhaDeBloco("detalhe-do-cartao", "resumo-do-bloco", e.resumo, e.corResumo);
    gtk_widget_set_hexpand(resumo, TRUE);
    gtk_grid_attach(GTK_GRID(textos), resumo, 3, 0, 2, 1);
    gtk_box_pack_start(GTK_BOX(dentro), textos, TRUE, TRUE, 0);
  }
  gtk_container_add(GTK_CONTAINER(botao), dentro);
  gtk_widget_set_tooltip_text(botao, e.titulo.c_str());
  GtkWidget* seta = gtk_button_new_from_icon_name(e.aberto ? "pan-up-symbolic" : "pan-down-symbolic", GTK_ICON_SIZE_MENU);
  gtk_widget_set_name(seta, e.aberto ? "seta-aberta" : "seta-fechada");
  gtk_button_set_relief(GTK_BUTTON(seta), GTK_RELIEF_NONE);
  gtk_widget_set_tooltip_text(seta, e.titulo.c_str());
  atk_object_set_name(gtk_widget_get_accessible(seta), e.titulo.c_str());
  gtk_widget_set_valign(seta, GTK_ALIGN_CENTER);
  adicionarClasse(seta, "dim-label");
  auto aoTocar = std::make_shared<std::function<void()>>(std::move(e.aoTocar));
  for (GtkWidget* b : {botao, seta}) {
    g_signal_connect_data(
        b, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
          // The callback may rebuild the card and this row with it: run a copy.
          auto f = *static_cast<std::shared_ptr<std::function<void()>>*>(d);
          if (f && *f) (*f)();
        }),
        new std::shared_ptr<std::function<void()>>(aoTocar),
        [](gpointer d, GClosure*) { delete static_cast<std::shared_ptr<std::function<void()>>*>(d); }, GConnectFlags(0));
  }
  gtk_box_pack_start(GTK_BOX(linha), botao, TRUE, TRUE, 0);
  for (GtkWidget* w : e.extras) {
    gtk_widget_set_valign(w, GTK_ALIGN_CENTER);
    gtk_box_pack_start(GTK_BOX(linha), w, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(linha), seta, FALSE, FALSE, 0);
  return linha;
}

} // namespace zerezi
