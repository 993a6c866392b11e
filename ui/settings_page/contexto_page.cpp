#include "ui/settings_page/contexto_page.hpp"

#include <gtk/gtk.h>

#include <string>

#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/uso_do_contexto.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "app/trilho/linhas_do_contexto.hpp"
#include "base/fluxo.hpp"
#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "base/tipos_gio.hpp"
#include "data/registros/provider_profile.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/pecas/selo.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/provedores/publico/provider_page.hpp"
#include "ui/tela_no_layout/telas_no_layout.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

struct PaginaDoContexto {
  AppState& estado;
  GtkWidget* raiz = nullptr; // nullptr once the page is gone
  GtkWidget* corpo = nullptr;
  bool resumindo = false;
  std::uint64_t ouvinte = 0;
  std::string assinatura;
  base::EscopoDeTarefas escopo;

  explicit PaginaDoContexto(AppState& e) : estado(e) {}
  void atualizar();
  void montar(const EntradasDoContexto& e, const TextosDoContexto& x);
  base::Tarefa<void> resumirAgora();
};

GtkWidget* linhaDoContexto(const char* nome, const char* icone, const char* titulo, const std::string& valor) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 14);
  gtk_widget_set_name(linha, nome);
  gtk_widget_set_margin_top(linha, 6);
  gtk_widget_set_margin_bottom(linha, 6);
  GtkWidget* i = iconeColorido(icone, 22, "@theme_selected_bg_color");
  gtk_widget_set_valign(i, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(linha), i, FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* t1 = gtk_label_new(t(titulo));
  gtk_label_set_xalign(GTK_LABEL(t1), 0);
  GtkWidget* t2 = gtk_label_new(valor.c_str());
  gtk_widget_set_name(t2, (std::string(nome) + "-valor").c_str());
  gtk_label_set_xalign(GTK_LABEL(t2), 0);
  gtk_label_set_line_wrap(GTK_LABEL(t2), TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(t2), "dim-label");
  gtk_box_pack_start(GTK_BOX(textos), t1, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos), t2, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  return linha;
}

void PaginaDoContexto::atualizar() {
  if (!raiz) return;
  const EntradasDoContexto e = entradasDoContexto(estado);
  const TextosDoContexto x = textosDoContexto(e);
  // The state notifies often (a streaming answer); the page is made again
  // only when something it shows changed.
  const std::string a = x.explicacao + "|" + x.modelo + "|" + x.janela + "|" + x.resumo + "|" + x.vivo + "|" +
                        std::to_string(x.ajustesAvancados) + std::to_string(e.temConversa) +
                        std::to_string(resumindo) + "|" + Idioma::atual();
  if (a == assinatura) return;
  assinatura = a;
  montar(e, x);
}

void PaginaDoContexto::montar(const EntradasDoContexto& e, const TextosDoContexto& x) {
  gtk::esvaziar(corpo);

  GtkWidget* cartao = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_name(cartao, "contexto-cartao");
  estilizar(cartao, "box { padding: 16px; border-radius: 18px; background-color: alpha(@theme_selected_bg_color, 0.10);"
                    " border: 1px solid alpha(@theme_selected_bg_color, 0.18); }");
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  GtkWidget* icone = iconeColorido("starred-symbolic", 24, "@theme_selected_bg_color");
  gtk_box_pack_start(GTK_BOX(topo), icone, FALSE, FALSE, 0);
  GtkWidget* titulo = gtk_label_new(t("Contexto automático"));
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  estilizar(titulo, "label { font-size: 18px; font-weight: bold; }");
  gtk_box_pack_start(GTK_BOX(topo), titulo, TRUE, TRUE, 0);
  GtkWidget* ativo = gtk_label_new(t("Ativo"));
  estilizar(ativo, "label { font-size: 11.5px; font-weight: bold; color: #166534; background-color: " +
                       corCssDaSuperficie(0xFF16A34A, 0.13) + "; border-radius: 999px; padding: 2px 10px; }");
  gtk_widget_set_valign(ativo, GTK_ALIGN_CENTER);
  gtk_box_pack_end(GTK_BOX(topo), ativo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cartao), topo, FALSE, FALSE, 0);
  GtkWidget* explicacao = gtk_label_new(x.explicacao.c_str());
  gtk_widget_set_name(explicacao, "contexto-explicacao");
  gtk_label_set_line_wrap(GTK_LABEL(explicacao), TRUE);
  gtk_label_set_xalign(GTK_LABEL(explicacao), 0);
  gtk_box_pack_start(GTK_BOX(cartao), explicacao, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(corpo), cartao, FALSE, FALSE, 0);

  gtk_box_pack_start(GTK_BOX(corpo), linhaDoContexto("contexto-modelo", "applications-engineering-symbolic",
                                                     "Modelo ativo", x.modelo),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(corpo), linhaDoContexto("contexto-janela", "power-profile-performance-symbolic",
                                                     "Janela disponível", x.janela),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(corpo),
                     linhaDoContexto("contexto-resumo", "view-restore-symbolic", "Resumo automático", x.resumo), FALSE,
                     FALSE, 0);
  if (!x.vivo.empty())
    gtk_box_pack_start(GTK_BOX(corpo),
                       linhaDoContexto("contexto-vivo", "chat-message-new-symbolic", "Contexto vivo agora", x.vivo),
                       FALSE, FALSE, 0);

  GtkWidget* resumir = gtk_button_new_with_label(t("Resumir agora"));
  gtk_widget_set_name(resumir, "contexto-resumir");
  gtk_widget_set_halign(resumir, GTK_ALIGN_START);
  gtk_widget_set_margin_top(resumir, 8);
  if (resumindo) {
    GtkWidget* giro = gtk_spinner_new();
    gtk_widget_set_name(giro, "contexto-resumindo");
    gtk_widget_set_size_request(giro, 16, 16);
    gtk_spinner_start(GTK_SPINNER(giro));
    gtk_button_set_image(GTK_BUTTON(resumir), giro);
  } else {
    gtk_button_set_image(GTK_BUTTON(resumir),
                         gtk_image_new_from_icon_name("format-justify-left-symbolic", GTK_ICON_SIZE_BUTTON));
  }
  gtk_button_set_always_show_image(GTK_BUTTON(resumir), TRUE);
  gtk_widget_set_sensitive(resumir, !resumindo && e.temConversa);
  gtk::aoClicar(resumir, [this] { escopo.disparar(resumirAgora(), "resumir a conversa agora"); });
  gtk_box_pack_start(GTK_BOX(corpo), resumir, FALSE, FALSE, 0);

  if (x.ajustesAvancados) {
    GtkWidget* avancados = gtk_button_new_with_label(t("Ajustes avançados deste provedor"));
    gtk_widget_set_name(avancados, "contexto-ajustes-avancados");
    gtk_button_set_relief(GTK_BUTTON(avancados), GTK_RELIEF_NONE);
    gtk_widget_set_halign(avancados, GTK_ALIGN_START);
    gtk_button_set_image(GTK_BUTTON(avancados),
                         gtk_image_new_from_icon_name("preferences-system-symbolic", GTK_ICON_SIZE_BUTTON));
    gtk_button_set_always_show_image(GTK_BUTTON(avancados), TRUE);
    gtk::aoClicar(avancados, [this] {
      const ProviderProfile* p = provedoresEMotores(estado).activeProvider();
      Navegador* n = Navegador::raiz();
      if (!p || !n) return;
      // A copy: the editor keeps the profile it was given.
      n->empilhar(ProviderPage(estado, nullptr, p));
    });
    gtk_box_pack_start(GTK_BOX(corpo), avancados, FALSE, FALSE, 0);
  }

  GtkWidget* nota = gtk_label_new(t("As mensagens completas continuam salvas no histórico. Resumir muda somente o que "
                                    "é reenviado ao modelo nas próximas respostas."));
  gtk_label_set_line_wrap(GTK_LABEL(nota), TRUE);
  gtk_label_set_xalign(GTK_LABEL(nota), 0);
  estilizar(nota, "label { font-size: 12px; color: alpha(@theme_fg_color, 0.65); }");
  gtk_box_pack_start(GTK_BOX(corpo), nota, FALSE, FALSE, 0);
  gtk_widget_show_all(corpo);
}

base::Tarefa<void> PaginaDoContexto::resumirAgora() {
  if (resumindo) co_return;
  resumindo = true;
  atualizar();
  auto compactar = usoDoContexto(estado).compactarAgora();
  const bool feito = co_await std::move(compactar);
  // The scope ends with the page, so `this` is alive here; the page may be off screen.
  resumindo = false;
  if (!raiz) co_return;
  atualizar();
  avisarNoTopo(raiz, AvisoNoTopo{.texto = feito ? t("Resumo atualizado. O histórico original continua salvo.")
                                                : t("Ainda não há conteúdo suficiente para resumir.")});
}

} // namespace

GtkWidget* ContextoPage(AppState& estado) {
  auto* p = new PaginaDoContexto(estado);
  p->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(p->raiz, "contexto_page");
  GtkWidget* barra = gtk_label_new(t("Contexto"));
  gtk_style_context_add_class(gtk_widget_get_style_context(barra), "titulo");
  gtk_label_set_xalign(GTK_LABEL(barra), 0);
  gtk_widget_set_margin_start(barra, 16);
  gtk_widget_set_margin_top(barra, 12);
  gtk_box_pack_start(GTK_BOX(p->raiz), barra, FALSE, FALSE, 0);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  p->corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_container_set_border_width(GTK_CONTAINER(p->corpo), 16);
  gtk_container_add(GTK_CONTAINER(rolagem), Miolo(p->corpo, 760));
  gtk_box_pack_start(GTK_BOX(p->raiz), rolagem, TRUE, TRUE, 0);
  g_object_set_data_full(G_OBJECT(p->raiz), "zerezi-pagina-do-contexto", p, [](gpointer d) {
    auto* p = static_cast<PaginaDoContexto*>(d);
    if (p->ouvinte) nucleo(p->estado).removerOuvinte(p->ouvinte);
    delete p;
  });
  g_signal_connect(p->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* p = static_cast<PaginaDoContexto*>(d);
                     p->raiz = nullptr;
                     if (p->ouvinte) nucleo(p->estado).removerOuvinte(p->ouvinte);
                     p->ouvinte = 0;
                   }),
                   p);
  p->ouvinte = nucleo(estado).adicionarOuvinte([p] { p->atualizar(); });
  p->atualizar();
  gtk_widget_show_all(p->raiz);
  return p->raiz;
}

} // namespace zerezi
