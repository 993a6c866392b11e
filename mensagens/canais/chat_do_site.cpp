#include "mensagens/canais/chat_do_site.hpp"

#include <gtk/gtk.h>

#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

GtkWidget* ChatDoSiteCartao() {
  GtkWidget* b = gtk_button_new();
  gtk_widget_set_name(b, "conexao-chat-do-site");
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);

  GtkWidget* selo = gtk_image_new_from_icon_name("web-browser-symbolic", GTK_ICON_SIZE_MENU);
  estiloLocal(selo, "color: #4F46E5; background-color: rgba(79, 70, 229, 0.14); border-radius: 999px;"
                    "padding: 6px;");
  gtk_widget_set_valign(selo, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(linha), selo, FALSE, FALSE, 0);

  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* titulo = gtk_label_new(t("Chat do site"));
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_box_pack_start(GTK_BOX(textos), titulo, FALSE, FALSE, 0);
  GtkWidget* sub = gtk_label_new(t("O atendimento do seu site entra em Mensagens."));
  gtk_label_set_xalign(GTK_LABEL(sub), 0);
  gtk_label_set_line_wrap(GTK_LABEL(sub), TRUE);
  gtk_label_set_lines(GTK_LABEL(sub), 2);
  gtk_label_set_ellipsize(GTK_LABEL(sub), PANGO_ELLIPSIZE_END);
  gtk_style_context_add_class(gtk_widget_get_style_context(sub), "dim-label");
  gtk_box_pack_start(GTK_BOX(textos), sub, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);

  gtk_box_pack_end(GTK_BOX(linha), gtk_image_new_from_icon_name("go-next-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                   FALSE, 0);
  gtk_container_add(GTK_CONTAINER(b), linha);
  AtkObject* acessivel = gtk_widget_get_accessible(b);
  atk_object_set_name(acessivel, t("Chat do site"));
  atk_object_set_description(acessivel, t("O atendimento do seu site entra em Mensagens."));
  // The site-chat settings arrive with the inbox screens; until then the tap says so.
  g_signal_connect(b, "clicked", G_CALLBACK(+[](GtkButton* botao, gpointer) {
                     AvisoNoTopo aviso;
                     aviso.texto = t("As configurações do chat do site ainda não estão disponíveis neste aplicativo.");
                     avisarNoTopo(GTK_WIDGET(botao), std::move(aviso));
                   }),
                   nullptr);
  return b;
}

} // namespace zerezi
