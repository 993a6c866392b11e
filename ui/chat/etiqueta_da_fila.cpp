#include "ui/chat/etiqueta_da_fila.hpp"

#include <gtk/gtk.h>

#include <string>

#include "app/chat/fila_do_chat.hpp"
#include "base/texto.hpp"
#include "data/registros/message.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

GtkWidget* EtiquetaDaFila(AppState& estado, const Message& mensagem, std::size_t posicao, bool compacto) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(linha, ("reordenar-" + mensagem.id()).c_str());
  gtk_widget_set_size_request(linha, -1, compacto ? 40 : 46);

  GtkWidget* alca = gtk_event_box_new();
  gtk_widget_set_name(alca, "alca-da-fila");
  gtk_widget_set_tooltip_text(alca, t("Arraste para reordenar"));
  gtk_container_add(GTK_CONTAINER(alca), gtk_image_new_from_icon_name("list-drag-handle-symbolic", GTK_ICON_SIZE_MENU));
  gtk_box_pack_start(GTK_BOX(linha), alca, FALSE, FALSE, 0);
  g_object_set_data(G_OBJECT(linha), "zerezi-alca", alca);

  GtkWidget* lugar = gtk_label_new(std::to_string(posicao + 1).c_str());
  gtk_widget_set_name(lugar, "lugar-na-fila");
  gtk_style_context_add_class(gtk_widget_get_style_context(lugar), "dim-label");
  gtk_box_pack_start(GTK_BOX(linha), lugar, FALSE, FALSE, 0);

  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  const std::string texto = base::aparar(mensagem.text());
  GtkWidget* rotulo = gtk_label_new(texto.empty() ? t("Mensagem com anexos") : texto.c_str());
  gtk_widget_set_name(rotulo, "texto-na-fila");
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  gtk_label_set_ellipsize(GTK_LABEL(rotulo), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(rotulo), TRUE);
  if (!texto.empty()) gtk_widget_set_tooltip_text(rotulo, texto.c_str());
  gtk_box_pack_start(GTK_BOX(coluna), rotulo, FALSE, FALSE, 0);
  GtkWidget* previsao = gtk_label_new(rotuloPrevisaoDaFila(estado, mensagem.conversationId, mensagem.id()).c_str());
  gtk_widget_set_name(previsao, "previsao-na-fila");
  gtk_label_set_xalign(GTK_LABEL(previsao), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(previsao), "dim-label");
  gtk_box_pack_start(GTK_BOX(coluna), previsao, FALSE, FALSE, 0);
  g_object_set_data(G_OBJECT(linha), "zerezi-previsao", previsao);
  gtk_box_pack_start(GTK_BOX(linha), coluna, TRUE, TRUE, 0);
  return linha;
}

} // namespace zerezi
