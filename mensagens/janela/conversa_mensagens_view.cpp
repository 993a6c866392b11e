#include "mensagens/janela/conversa_mensagens_view.hpp"

#include <gtk/gtk.h>

#include "mensagens/controle/controle_conversa_mensagens.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

struct Estado {
  ControleConversaMensagens* controle;
  GtkWidget* situacao;
  base::Ouvivel::Id ouvinte = 0;
};

void mostrarSituacao(Estado* e) {
  const bool aberto = e->controle && e->controle->atual();
  gtk_label_set_text(GTK_LABEL(e->situacao), aberto ? t("Conectado") : t("Desconectado"));
}

} // namespace

GtkWidget* ConversaMensagensView(const std::string& caixaId, const std::string& conversaId,
                                 ControleConversaMensagens* controle) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(caixa, "conversa_mensagens_view");
  gtk_container_set_border_width(GTK_CONTAINER(caixa), 16);

  GtkWidget* titulo = gtk_label_new(t("Mensagens"));
  gtk_widget_set_name(titulo, "conversa_mensagens_titulo");
  gtk_widget_set_halign(titulo, GTK_ALIGN_START);
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
  gtk_box_pack_start(GTK_BOX(caixa), titulo, FALSE, FALSE, 0);

  GtkWidget* alvo = gtk_label_new((caixaId + " · " + conversaId).c_str());
  gtk_widget_set_name(alvo, "conversa_mensagens_alvo");
  gtk_widget_set_halign(alvo, GTK_ALIGN_START);
  gtk_label_set_selectable(GTK_LABEL(alvo), TRUE);
  gtk_box_pack_start(GTK_BOX(caixa), alvo, FALSE, FALSE, 0);

  GtkWidget* situacao = gtk_label_new("");
  gtk_widget_set_name(situacao, "conversa_mensagens_situacao");
  gtk_widget_set_halign(situacao, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(caixa), situacao, FALSE, FALSE, 0);

  auto* e = new Estado{controle, situacao};
  if (controle) e->ouvinte = controle->adicionarOuvinte([e] { mostrarSituacao(e); });
  mostrarSituacao(e);
  g_object_set_data_full(G_OBJECT(caixa), "zerezi-estado", e, [](gpointer p) {
    auto* e = static_cast<Estado*>(p);
    if (e->controle && e->ouvinte) e->controle->removerOuvinte(e->ouvinte);
    delete e;
  });
  gtk_widget_show_all(caixa);
  return caixa;
}

} // namespace zerezi
