#include "ui/memoria_page/memoria_page.hpp"

#include <atk/atk.h>
#include <gtk/gtk.h>

#include <memory>
#include <set>
#include <string>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/memoria_page/pagina_da_memoria.hpp"
#include "ui/pecas/avatar.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace memoria_page {

namespace {

// Room under the last row for the floating button.
constexpr int kFolgaDoBotao = 88;

constexpr const char* kExplicacaoComConta =
    "Enquanto vocês conversam, o Zerezi anota o que vale lembrar depois — seu jeito de trabalhar, seus projetos e "
    "como você gosta das respostas. A memória é privada da sua conta e sincroniza entre Android, Windows e OpenWebUI.";
constexpr const char* kExplicacaoSemConta =
    "Enquanto vocês conversam, o app anota o que vale lembrar depois — seu jeito de trabalhar, seus projetos, como "
    "você gosta das respostas. Sem uma conta conectada, fica somente neste aparelho.";
constexpr const char* kNadaGuardado =
    "Nada guardado ainda. Conversa um pouco que ele começa a anotar sozinho — ou use o botão Lembrar para escrever "
    "você mesmo.";

GtkWidget* rotulo(const char* nome, bool quebra) {
  GtkWidget* r = gtk_label_new(nullptr);
  gtk_widget_set_name(r, nome);
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  if (quebra) {
    gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(r), PANGO_WRAP_WORD_CHAR);
  }
  return r;
}

GtkWidget* cartaoDeExplicacao(Pagina& p) {
  GtkWidget* cartao = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_name(cartao, "memoria-explicacao");
  gtk_style_context_add_class(gtk_widget_get_style_context(cartao), "memoria-cartao");
  p.explicacao = rotulo("memoria-explicacao-texto", true);
  gtk_box_pack_start(GTK_BOX(cartao), p.explicacao, FALSE, FALSE, 0);

  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* titulo = rotulo("memoria-ativa-titulo", false);
  gchar* m = g_markup_printf_escaped("<b>%s</b>", t("Memória ativa"));
  gtk_label_set_markup(GTK_LABEL(titulo), m);
  g_free(m);
  p.subtituloDoInterruptor = rotulo("memoria-ativa-resumo", true);
  gtk_style_context_add_class(gtk_widget_get_style_context(p.subtituloDoInterruptor), "dim-label");
  gtk_box_pack_start(GTK_BOX(textos), titulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos), p.subtituloDoInterruptor, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  p.interruptor = gtk_switch_new();
  gtk_widget_set_name(p.interruptor, "memoria-ativa");
  gtk_widget_set_valign(p.interruptor, GTK_ALIGN_CENTER);
  atk_object_set_name(gtk_widget_get_accessible(p.interruptor), t("Memória ativa"));
  gtk_switch_set_active(GTK_SWITCH(p.interruptor), nucleo(p.app).store.memoriaAtiva());
  g_signal_connect(p.interruptor, "notify::active", G_CALLBACK(+[](GObject* s, GParamSpec*, gpointer d) {
                     auto* p = static_cast<Pagina*>(d);
                     const bool ligado = gtk_switch_get_active(GTK_SWITCH(s));
                     if (ligado == nucleo(p->app).store.memoriaAtiva()) return;
                     base::disparar(definirMemoriaAtiva(p->shared_from_this(), ligado), "memória ativa");
                   }),
                   &p);
  gtk_box_pack_start(GTK_BOX(linha), p.interruptor, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cartao), linha, FALSE, FALSE, 0);
  return cartao;
}

GtkWidget* vazio() {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_name(caixa, "memoria-vazia");
  gtk_widget_set_margin_top(caixa, 32);
  GtkWidget* icone = gtk_image_new_from_icon_name("user-info-symbolic", GTK_ICON_SIZE_DIALOG);
  gtk_style_context_add_class(gtk_widget_get_style_context(icone), "dim-label");
  gtk_box_pack_start(GTK_BOX(caixa), icone, FALSE, FALSE, 0);
  GtkWidget* texto = gtk_label_new(t(kNadaGuardado));
  gtk_widget_set_name(texto, "memoria-vazia-texto");
  gtk_label_set_justify(GTK_LABEL(texto), GTK_JUSTIFY_CENTER);
  gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(texto), 56);
  gtk_style_context_add_class(gtk_widget_get_style_context(texto), "dim-label");
  gtk_box_pack_start(GTK_BOX(caixa), texto, FALSE, FALSE, 0);
  gtk_widget_show_all(caixa);
  gtk_widget_hide(caixa);
  gtk_widget_set_no_show_all(caixa, TRUE);
  return caixa;
}

GtkWidget* espera() {
  GtkWidget* s = gtk_spinner_new();
  gtk_widget_set_name(s, "memoria-carregando");
  gtk_spinner_start(GTK_SPINNER(s));
  gtk_widget_set_halign(s, GTK_ALIGN_CENTER);
  gtk_widget_set_size_request(s, 32, 32);
  gtk_widget_set_margin_top(s, 32);
  atk_object_set_name(gtk_widget_get_accessible(s), t("Carregando"));
  gtk_widget_set_no_show_all(s, TRUE);
  return s;
}

GtkWidget* botaoLembrar(Pagina& p) {
  GtkWidget* b = gtk_button_new();
  gtk_widget_set_name(b, "memoria-lembrar");
  GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(dentro), gtk_image_new_from_icon_name("list-add-symbolic", GTK_ICON_SIZE_BUTTON), FALSE,
                     FALSE, 0);
  gtk_box_pack_start(GTK_BOX(dentro), gtk_label_new(t("Lembrar")), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(b), dentro);
  atk_object_set_name(gtk_widget_get_accessible(b), t("Lembrar"));
  auto* estilo = gtk_widget_get_style_context(b);
  gtk_style_context_add_class(estilo, "suggested-action");
  gtk_style_context_add_class(estilo, "memoria-lembrar");
  gtk_widget_set_halign(b, GTK_ALIGN_END);
  gtk_widget_set_valign(b, GTK_ALIGN_END);
  gtk_widget_set_margin_end(b, 24);
  gtk_widget_set_margin_bottom(b, 20);
  Pagina* pp = &p;
  gtk::aoClicar(b, [pp] { base::disparar(editar(pp->shared_from_this(), std::nullopt), "lembrar"); });
  return b;
}

} // namespace

bool Pagina::conectada() const { return sincronizacaoDaConta(app).syncProvider() != nullptr; }

std::string Pagina::conta() const { return sincronizacaoDaConta(app).contaDasConversas(); }

void Pagina::repintar() {
  if (!raiz) return;
  const bool comConta = conectada();
  gtk_widget_set_visible(botaoSincronizar, comConta);
  gtk_widget_set_visible(botaoApagarTudo, !memorias.empty());
  gtk::definirTexto(explicacao, comConta ? t(kExplicacaoComConta) : t(kExplicacaoSemConta));
  const bool ativa = nucleo(app).store.memoriaAtiva();
  gtk::definirTexto(subtituloDoInterruptor, ativa ? t("usando nas respostas") : t("desligada: nada é anotado nem usado"));
  if (gtk_switch_get_active(GTK_SWITCH(interruptor)) != ativa) gtk_switch_set_active(GTK_SWITCH(interruptor), ativa);

  gtk_widget_set_visible(espera, carregando);
  gtk_widget_set_visible(vazio, !carregando && memorias.empty());
  gtk_widget_set_visible(lista, !carregando && !memorias.empty());
  if (carregando) return;

  // Rows are kept by id, so a reload keeps the focus and the scroll.
  std::set<std::string> listadas;
  for (const auto& m : memorias) listadas.insert(m.id());
  for (auto it = linhas.begin(); it != linhas.end();) {
    if (listadas.count(it->first)) {
      ++it;
      continue;
    }
    gtk_widget_destroy(it->second);
    it = linhas.erase(it);
  }
  int posicao = 0;
  for (const auto& m : memorias) {
    GtkWidget*& row = linhas[m.id()];
    if (!row) {
      row = novaLinha(*this, m);
      gtk_list_box_insert(GTK_LIST_BOX(lista), row, posicao);
    } else {
      atualizarLinha(row, m);
      if (gtk_list_box_row_get_index(GTK_LIST_BOX_ROW(row)) != posicao) {
        g_object_ref(row);
        gtk_container_remove(GTK_CONTAINER(lista), row);
        gtk_list_box_insert(GTK_LIST_BOX(lista), row, posicao);
        g_object_unref(row);
      }
    }
    ++posicao;
  }
}

} // namespace memoria_page

GtkWidget* MemoriaPage(AppState& estado, bool embutida) {
  using namespace memoria_page;
  instalarEstilos();
  auto p = std::make_shared<Pagina>(estado, embutida);

  GtkWidget* topo = conta_extra::cabecalho(t("Memória"), embutida);
  GtkWidget* avatar = AvatarUsuario(estado, 24);
  gtk_widget_set_valign(avatar, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(topo), avatar, FALSE, FALSE, 0);
  p->botaoSincronizar = gtk::botaoDeIcone("emblem-synchronizing-symbolic", "memoria-sincronizar",
                                          t("Sincronizar com a conta"));
  gtk_widget_set_no_show_all(p->botaoSincronizar, TRUE);
  gtk_box_pack_start(GTK_BOX(topo), p->botaoSincronizar, FALSE, FALSE, 0);
  p->botaoApagarTudo = gtk::botaoDeIcone("edit-clear-all-symbolic", "memoria-apagar-tudo", t("Apagar tudo"));
  gtk_widget_set_no_show_all(p->botaoApagarTudo, TRUE);
  gtk_box_pack_start(GTK_BOX(topo), p->botaoApagarTudo, FALSE, FALSE, 0);

  GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_name(corpo, "memoria-corpo");
  gtk_widget_set_margin_top(corpo, 4);
  gtk_widget_set_margin_bottom(corpo, kFolgaDoBotao);
  gtk_box_pack_start(GTK_BOX(corpo), cartaoDeExplicacao(*p), FALSE, FALSE, 0);
  p->espera = espera();
  gtk_box_pack_start(GTK_BOX(corpo), p->espera, FALSE, FALSE, 0);
  p->vazio = vazio();
  gtk_box_pack_start(GTK_BOX(corpo), p->vazio, FALSE, FALSE, 0);
  p->lista = gtk_list_box_new();
  gtk_widget_set_name(p->lista, "memoria-lista");
  gtk_list_box_set_selection_mode(GTK_LIST_BOX(p->lista), GTK_SELECTION_NONE);
  gtk_list_box_set_activate_on_single_click(GTK_LIST_BOX(p->lista), TRUE);
  atk_object_set_name(gtk_widget_get_accessible(p->lista), t("Memória"));
  gtk_widget_set_no_show_all(p->lista, TRUE);
  gtk_box_pack_start(GTK_BOX(corpo), p->lista, FALSE, FALSE, 0);

  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(rolagem, "memoria-rolagem");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(rolagem), Miolo(corpo, kLarguraDoMiolo));
  GtkWidget* sobre = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(sobre), rolagem);
  gtk_overlay_add_overlay(GTK_OVERLAY(sobre), botaoLembrar(*p));

  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(raiz, "pagina-memoria");
  gtk_container_set_border_width(GTK_CONTAINER(raiz), 16);
  gtk_box_pack_start(GTK_BOX(raiz), topo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz), sobre, TRUE, TRUE, 0);
  p->raiz = raiz;

  Pagina* pp = p.get();
  gtk::aoClicar(p->botaoSincronizar, [pp] { base::disparar(sincronizar(pp->shared_from_this()), "sincronizar memórias"); });
  gtk::aoClicar(p->botaoApagarTudo, [pp] { base::disparar(esquecerTudo(pp->shared_from_this()), "esquecer memórias"); });
  g_signal_connect(p->lista, "row-activated",
                   G_CALLBACK(+[](GtkListBox*, GtkListBoxRow* row, gpointer) { ativarLinha(GTK_WIDGET(row)); }), nullptr);
  g_signal_connect(raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* p = static_cast<Pagina*>(d);
                     p->raiz = nullptr;
                     p->linhas.clear();
                   }),
                   pp);
  g_object_set_data_full(G_OBJECT(raiz), "zerezi-pagina-memoria", new std::shared_ptr<Pagina>(p),
                         [](gpointer d) { delete static_cast<std::shared_ptr<Pagina>*>(d); });

  gtk_widget_show_all(raiz);
  p->repintar();
  iniciar(p);
  return raiz;
}

void instalarPaginaDeMemoria() {
  PaginasDosAjustes::registrar("memoria",
                               [](AppState& estado, bool embutida) { return MemoriaPage(estado, embutida); });
}

} // namespace zerezi
