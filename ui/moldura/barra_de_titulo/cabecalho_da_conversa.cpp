#include "ui/moldura/barra_de_titulo/cabecalho_da_conversa.hpp"

#include <gtk/gtk.h>

#include <algorithm>

#include "app/trilho/selos.hpp"
#include "data/registros/conversation.hpp"
#include "textos/idioma.hpp"
#include "ui/pecas/selo.hpp"
#include "ui/pecas/superficies.hpp"

namespace zerezi {

ConversationHeader* ConversationHeader::criar(CamposDoCabecalhoDaConversa campos) {
  auto* c = new ConversationHeader(std::move(campos));
  g_object_set_data_full(G_OBJECT(c->raiz_), "zerezi-cabecalho-da-conversa", c,
                         [](gpointer d) { delete static_cast<ConversationHeader*>(d); });
  return c;
}

ConversationHeader* ConversationHeader::de(GtkWidget* w) {
  return w ? static_cast<ConversationHeader*>(g_object_get_data(G_OBJECT(w), "zerezi-cabecalho-da-conversa")) : nullptr;
}

ConversationHeader::ConversationHeader(CamposDoCabecalhoDaConversa campos) : campos_(std::move(campos)) {
  raiz_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(raiz_, "cabecalho-da-conversa");
  gtk_widget_set_size_request(raiz_, -1, campos_.altura);
  gtk_widget_set_margin_start(raiz_, 6);
  gtk_widget_set_margin_end(raiz_, 6);
  if (campos_.inicio) gtk_box_pack_start(GTK_BOX(raiz_), campos_.inicio, FALSE, FALSE, 0);
  if (campos_.detalhes) {
    gtk_box_pack_start(GTK_BOX(raiz_), campos_.detalhes, FALSE, FALSE, 0);
  } else {
    icone_ = iconeColorido("chat-message-new-symbolic", 17, "alpha(@theme_fg_color, 0.65)");
    gtk_widget_set_name(icone_, "icone-da-conversa");
    gtk_widget_set_margin_end(icone_, 2);
    gtk_box_pack_start(GTK_BOX(raiz_), icone_, FALSE, FALSE, 0);
  }

  // The title block yields its width to the actions.
  GtkWidget* toque = gtk_event_box_new();
  gtk_widget_set_name(toque, "toque-do-cabecalho");
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(toque), FALSE);
  GtkWidget* bloco = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_valign(bloco, GTK_ALIGN_CENTER);
  titulo_ = gtk_label_new("");
  gtk_widget_set_name(titulo_, "titulo-da-conversa");
  estilizar(titulo_, "label { font-size: 12.5px; font-weight: 600; color: alpha(@theme_fg_color, 0.75); }");
  gtk_label_set_xalign(GTK_LABEL(titulo_), 0);
  gtk_label_set_ellipsize(GTK_LABEL(titulo_), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(titulo_), TRUE);
  regras_ = gtk_label_new(t("Regras do projeto ativas"));
  gtk_widget_set_name(regras_, "regras-do-projeto-ativas");
  estilizar(regras_, "label { font-size: 10px; color: alpha(@theme_fg_color, 0.65); }");
  gtk_label_set_xalign(GTK_LABEL(regras_), 0);
  gtk_box_pack_start(GTK_BOX(bloco), titulo_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(bloco), regras_, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(toque), bloco);
  gtk_box_pack_start(GTK_BOX(raiz_), toque, TRUE, TRUE, 0);
  g_signal_connect(toque, "button-release-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton* e, gpointer d) -> gboolean {
                     auto* c = static_cast<ConversationHeader*>(d);
                     if (e->button != 1 || !c->campos_.aoTocar) return FALSE;
                     c->campos_.aoTocar();
                     return TRUE;
                   }),
                   this);

  for (GtkWidget* a : campos_.acoes) gtk_box_pack_start(GTK_BOX(raiz_), a, FALSE, FALSE, 0);
  gtk_widget_show_all(raiz_);
  gtk_widget_set_no_show_all(regras_, TRUE);
  gtk_widget_hide(regras_);
}

void ConversationHeader::mostrar(const Conversation& conversa, bool regrasAtivas) {
  const std::string titulo = tituloDaConversa(conversa.title);
  if (titulo != gtk_label_get_text(GTK_LABEL(titulo_))) gtk_label_set_text(GTK_LABEL(titulo_), titulo.c_str());
  gtk_widget_set_tooltip_text(titulo_, titulo.c_str());
  if (icone_)
    gtk_image_set_from_icon_name(GTK_IMAGE(icone_), conversa.projeto.empty() ? "chat-message-new-symbolic" : "folder-symbolic",
                                 GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_visible(regras_, regrasAtivas);
  gtk_widget_set_size_request(raiz_, -1, std::max(campos_.altura, alturaDoCabecalho(campos_.escalaDoTexto, regrasAtivas)));
  // A tenth of the mode's colour over the bar, and a soft line under it.
  const auto tinta = tintaDoCabecalho({.zu = conversa.zu, .codigo = conversa.codigo});
  std::string estilo = "box#cabecalho-da-conversa { border-bottom: 1px solid alpha(@borders, 0.55);";
  if (tinta) estilo += " background-color: " + rgba(*tinta, 0.10) + ";";
  estilo += " }";
  if (estilo != estilo_) {
    estilo_ = estilo;
    estilizar(raiz_, estilo);
    g_object_set_data_full(G_OBJECT(raiz_), "zerezi-tinta", g_strdup(tinta ? rgba(*tinta, 1).c_str() : ""), g_free);
  }
}

} // namespace zerezi
