#include "ui/mensagem/cartoes/linha_de_bloco.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "ui/mensagem/estilo_da_mensagem.hpp"

namespace zerezi {

GtkWidget* LinhaDeBloco(EntradasDaLinhaDeBloco e) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(linha, "linha-de-bloco");
  gtk_widget_set_size_request(linha, -1, 28);
  GtkWidget* botao = gtk_button_new();
  gtk_widget_set_name(botao, "cabecalho-do-cartao");
  gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
  adicionarClasse(botao, "linha-de-bloco");
  GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  if (e.icone) gtk_box_pack_start(GTK_BOX(dentro), e.icone, FALSE, FALSE, 0);
  GtkWidget* titulo = gtk_label_new(nullptr);
  char* mk = g_markup_printf_escaped("<b>%s</b>", e.titulo.c_str());
  gtk_label_set_markup(GTK_LABEL(titulo), mk);
  g_free(mk);
  gtk_widget_set_name(titulo, "titulo-do-cartao");
  gtk_label_set_ellipsize(GTK_LABEL(titulo), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(titulo), TRUE);
  adicionarClasse(titulo, "dim-label");
  gtk_box_pack_start(GTK_BOX(dentro), titulo, FALSE, FALSE, 0);
  if (!e.detalhe.empty()) {
    GtkWidget* detalhe = gtk_label_new(e.detalhe.c_str());
    gtk_widget_set_name(detalhe, "detalhe-do-cartao");
    gtk_label_set_ellipsize(GTK_LABEL(detalhe), PANGO_ELLIPSIZE_END);
    gtk_label_set_single_line_mode(GTK_LABEL(detalhe), TRUE);
    gtk_label_set_xalign(GTK_LABEL(detalhe), 0);
    adicionarClasse(detalhe, e.detalheDeErro ? "detalhe-com-erro" : "dim-label");
    gtk_box_pack_start(GTK_BOX(dentro), detalhe, TRUE, TRUE, 0);
  }
  gtk_container_add(GTK_CONTAINER(botao), dentro);
  gtk_widget_set_tooltip_text(botao, e.titulo.c_str());
  // The chevron ends the row, after the trailing widgets, and toggles too.
  GtkWidget* seta = gtk_button_new_from_icon_name(e.aberto ? "pan-up-symbolic" : "pan-down-symbolic", GTK_ICON_SIZE_MENU);
  gtk_widget_set_name(seta, e.aberto ? "seta-aberta" : "seta-fechada");
  gtk_button_set_relief(GTK_BUTTON(seta), GTK_RELIEF_NONE);
  gtk_widget_set_tooltip_text(seta, e.titulo.c_str());
  atk_object_set_name(gtk_widget_get_accessible(seta), e.titulo.c_str());
  gtk_widget_set_valign(seta, GTK_ALIGN_CENTER);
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
  for (GtkWidget* w : e.finais) {
    gtk_widget_set_valign(w, GTK_ALIGN_CENTER);
    gtk_box_pack_start(GTK_BOX(linha), w, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(linha), seta, FALSE, FALSE, 0);
  return linha;
}

} // namespace zerezi
