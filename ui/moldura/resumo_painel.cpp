#include "ui/moldura/resumo_painel.hpp"

#include <gtk/gtk.h>

#include <set>

#include "app/estado/app_state.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/message.hpp"
#include "data/registros/web_source.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace resumo_painel {

std::vector<WebSource> fontesDe(const std::vector<const Message*>& mensagens) {
  std::vector<WebSource> r;
  std::set<std::string> vistos;
  for (const Message* m : mensagens)
    for (const auto& f : m->sources)
      if (!f.link().empty() && vistos.insert(f.link()).second) r.push_back(f);
  return r;
}

std::vector<ContentPart> imagensDe(const std::vector<const Message*>& mensagens) {
  std::vector<ContentPart> r;
  for (const Message* m : mensagens)
    for (const auto& p : m->parts)
      if (p.type() == "image" && p.path() && !p.path()->empty()) r.push_back(p);
  return r;
}

} // namespace resumo_painel

namespace {

struct Resumo {
  AppState& estado;
  std::function<std::vector<const Message*>()> mensagens;
  std::string conversaId;
  GtkWidget* raiz = nullptr;
  GtkWidget* conteudo = nullptr;
  base::Ouvivel::Id ouvinte = 0;
  std::string assinatura; // what is shown, so a change of the state redraws only when needed

  void mostrar();
};

GtkWidget* titulo(const std::string& texto) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(l), "dim-label");
  gtk_widget_set_margin_top(l, 14);
  gtk_widget_set_margin_bottom(l, 7);
  return l;
}

GtkWidget* texto(const std::string& t, const char* nome = nullptr) {
  GtkWidget* l = gtk_label_new(t.c_str());
  if (nome) gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  return l;
}

std::string maiusculas(const std::string& s) {
  gchar* m = g_utf8_strup(s.c_str(), -1);
  std::string r = m ? m : s;
  g_free(m);
  return r;
}

void Resumo::mostrar() {
  if (!raiz) return;
  const auto msgs = mensagens ? mensagens() : std::vector<const Message*>{};
  const auto fontes = resumo_painel::fontesDe(msgs);
  const auto imagens = resumo_painel::imagensDe(msgs);
  const bool emCurso = estado.resumoEmCurso(conversaId);
  const std::string resumo = estado.resumoDaConversa(conversaId);
  std::string nova = std::to_string(msgs.size()) + "|" + std::to_string(fontes.size()) + "|" +
                     std::to_string(imagens.size()) + "|" + (emCurso ? "1" : "0") + "|" + resumo;
  if (nova == assinatura) return;
  assinatura = std::move(nova);

  GList* filhos = gtk_container_get_children(GTK_CONTAINER(conteudo));
  for (GList* l = filhos; l; l = l->next) gtk_widget_destroy(GTK_WIDGET(l->data));
  g_list_free(filhos);
  auto por = [&](GtkWidget* w) { gtk_box_pack_start(GTK_BOX(conteudo), w, FALSE, FALSE, 0); };
  if (msgs.empty()) {
    GtkWidget* l = texto(t("Comece a conversar e o resumo aparece aqui."), "resumo-convite");
    gtk_label_set_justify(GTK_LABEL(l), GTK_JUSTIFY_CENTER);
    gtk_widget_set_valign(l, GTK_ALIGN_CENTER);
    gtk_box_pack_start(GTK_BOX(conteudo), l, TRUE, TRUE, 0);
  } else {
    por(titulo(maiusculas(t("Pontos da conversa"))));
    if (emCurso) {
      GtkWidget* barra = gtk_progress_bar_new();
      gtk_widget_set_name(barra, "resumo-em-curso");
      gtk_progress_bar_pulse(GTK_PROGRESS_BAR(barra));
      por(barra);
    } else if (!resumo.empty()) {
      GtkWidget* l = texto(resumo, "resumo-da-conversa");
      gtk_label_set_selectable(GTK_LABEL(l), TRUE);
      por(l);
    } else {
      por(texto(t("O resumo será criado automaticamente ao concluir a resposta."), "resumo-dica"));
    }
    por(titulo(maiusculas(std::string(t("Fontes da internet")) + " (" + std::to_string(fontes.size()) + ")")));
    if (fontes.empty()) por(texto(t("Nenhuma. Ligue a busca na internet para a IA trazer links.")));
    for (const auto& f : fontes) {
      GtkWidget* l = gtk_link_button_new_with_label(f.link().c_str(), (f.title().empty() ? f.link() : f.title()).c_str());
      gtk_widget_set_halign(l, GTK_ALIGN_START);
      por(l);
    }
    por(titulo(maiusculas(std::string(t("Arquivos e imagens")) + " (" + std::to_string(imagens.size()) + ")")));
    if (imagens.empty()) por(texto(t("Nada enviado nesta conversa.")));
    for (const auto& p : imagens) {
      gchar* nome = g_path_get_basename(p.path()->c_str());
      por(texto(nome ? nome : *p.path()));
      g_free(nome);
    }
  }
  gtk_widget_show_all(conteudo);
}

} // namespace

GtkWidget* ResumoPainel(AppState& estado, std::function<std::vector<const Message*>()> mensagens,
                        std::string conversaId) {
  auto* r = new Resumo{estado, std::move(mensagens), std::move(conversaId)};
  r->raiz = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(r->raiz, "resumo-painel");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(r->raiz), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  r->conteudo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_container_set_border_width(GTK_CONTAINER(r->conteudo), 12);
  gtk_container_add(GTK_CONTAINER(r->raiz), r->conteudo);
  g_object_set_data_full(G_OBJECT(r->raiz), "zerezi-resumo-painel", r, [](gpointer d) {
    auto* r = static_cast<Resumo*>(d);
    if (r->ouvinte) r->estado.removerOuvinte(r->ouvinte);
    delete r;
  });
  g_signal_connect(r->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* r = static_cast<Resumo*>(d);
                     if (r->ouvinte) r->estado.removerOuvinte(r->ouvinte);
                     r->ouvinte = 0;
                     r->raiz = nullptr;
                   }),
                   r);
  r->ouvinte = estado.adicionarOuvinte([r] { r->mostrar(); });
  r->mostrar();
  gtk_widget_show_all(r->raiz);
  // Makes the summary when there is none yet; nobody waits for it.
  if (!r->conversaId.empty()) base::disparar(estado.atualizarResumoAutomatico(r->conversaId), "resumo da conversa");
  return r->raiz;
}

} // namespace zerezi
