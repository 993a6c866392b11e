#include "ui/moldura/barra_de_titulo/zerezi_title_bar.hpp"

#include <gtk/gtk.h>

#include <algorithm>

#include "app/janela/gerenciador_de_janelas.hpp"
#include "base/tarefa.hpp"
#include "textos/idioma.hpp"
#include "ui/menus/menu_com_secoes.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

ComandosDaBarraDesktop& ComandosDaBarraDesktop::instance() {
  static auto* c = new ComandosDaBarraDesktop();
  return *c;
}

void ComandosDaBarraDesktop::registrarLateral(const void* pagina, std::function<void()> alternar) {
  pagina_ = pagina;
  alternar_ = std::move(alternar);
  notifyListeners();
}

void ComandosDaBarraDesktop::retirarLateral(const void* pagina) {
  if (!pagina_ || pagina != pagina_) return;
  pagina_ = nullptr;
  alternar_ = {};
  notifyListeners();
}

void ComandosDaBarraDesktop::alternarLateral() {
  if (alternar_) {
    auto f = alternar_;
    f();
  }
}

NavegacaoDaBarraDesktop& NavegacaoDaBarraDesktop::instance() {
  static auto* n = new NavegacaoDaBarraDesktop();
  return *n;
}

void NavegacaoDaBarraDesktop::empilhou() {
  ++profundidade_;
  notifyListeners();
}

void NavegacaoDaBarraDesktop::desempilhou() {
  if (profundidade_ > 0) --profundidade_;
  notifyListeners();
}

void NavegacaoDaBarraDesktop::observar(PilhaDePaginas& navegador) {
  if (navegador_ && ouvinte_ && !vida_.expired()) navegador_->mudancas().removerOuvinte(ouvinte_);
  navegador_ = &navegador;
  vida_ = navegador.vida();
  profundidade_ = 0;
  paginas_ = 0;
  // The stack tells changes, not their kind: the page count says which.
  auto seguir = [this] {
    if (vida_.expired()) return;
    const std::size_t agora = navegador_->quantidade();
    while (paginas_ < agora) ++paginas_, empilhou();
    while (paginas_ > agora) --paginas_, desempilhou();
  };
  ouvinte_ = navegador.mudancas().adicionarOuvinte(seguir);
  seguir();
  notifyListeners();
}

std::string textoDoAtalho(const std::string& tecla) {
  const bool funcao = tecla.size() > 1 && tecla[0] == 'F' &&
                      std::all_of(tecla.begin() + 1, tecla.end(), [](char c) { return c >= '0' && c <= '9'; });
  return funcao ? tecla : "Ctrl+" + tecla;
}

const std::vector<MenuDaBarra>& menusDaBarra() {
  static const std::vector<MenuDaBarra> m = {
      {"arquivo",
       "Arquivo",
       {{"novo-chat", "Novo chat", "document-edit-symbolic", "N"},
        {"configuracoes", "Configurações", "emblem-system-symbolic", ","},
        {"fechar-janela", "Fechar janela", "window-close-symbolic", "", true}}},
      {"editar",
       "Editar",
       {{"desfazer", "Desfazer", "edit-undo-symbolic", "Z"},
        {"refazer", "Refazer", "edit-redo-symbolic", "Shift+Z"},
        {"recortar", "Recortar", "edit-cut-symbolic", "X", true},
        {"copiar", "Copiar", "edit-copy-symbolic", "C"},
        {"colar", "Colar", "edit-paste-symbolic", "V"},
        {"selecionar-tudo", "Selecionar tudo", "edit-select-all-symbolic", "A"}}},
      {"exibir",
       "Exibir",
       {{"lateral", "Mostrar ou ocultar conversas", "view-dual-symbolic", "B"},
        {"tela-cheia", "Tela cheia", "view-fullscreen-symbolic", "F11"}}},
      {"ajuda",
       "Ajuda",
       {{"relatar", "Relatar um problema", "dialog-warning-symbolic", ""},
        {"sobre", "Sobre o Zerezi", "help-about-symbolic", ""}}},
  };
  return m;
}

void alternarTelaCheia(GtkWidget* w) {
  GtkWidget* topo = w ? gtk_widget_get_toplevel(w) : nullptr;
  if (!topo || !GTK_IS_WINDOW(topo)) return;
  GdkWindow* g = gtk_widget_get_window(topo);
  const bool cheia = g && (gdk_window_get_state(g) & GDK_WINDOW_STATE_FULLSCREEN);
  if (cheia) gtk_window_unfullscreen(GTK_WINDOW(topo));
  else gtk_window_fullscreen(GTK_WINDOW(topo));
}

namespace {

constexpr int kAltura = 42;

void instalarEstiloDaBarraDeTitulo() {
  static bool feito = false;
  if (feito) return;
  feito = gtk::instalarCss(
      "#barra-superior-desktop { background-color: @theme_bg_color; min-height: 42px; }\n"
      "#barra-superior-desktop .botao-da-barra { min-width: 34px; min-height: 34px; padding: 0; }\n"
      "#barra-superior-desktop .menu-da-barra { font-size: 12.5px; padding: 2px 8px; }\n");
}

struct Barra {
  const AcoesDaMoldura* acoes;
  GtkWidget* raiz;
  GtkWidget* voltar = nullptr;
  GtkWidget* lateral = nullptr;
  GtkWidget* maximizar = nullptr;
  GtkWidget* restaurar = nullptr;
  GtkWidget* editorFocado = nullptr; // weak
  GtkWidget* janela = nullptr;       // weak
  gulong focoId = 0;
  bool maximizada = false;
  base::Ouvivel::Id ouvinteNavegacao = 0, ouvinteTelas = 0, ouvinteComandos = 0, ouvinteJanela = 0;
  bool menuAberto = false;
  base::EscopoDeTarefas escopo;

  void lembrarEditor(GtkWidget* w) {
    if (editorFocado) g_object_remove_weak_pointer(G_OBJECT(editorFocado), reinterpret_cast<gpointer*>(&editorFocado));
    editorFocado = w;
    if (w) g_object_add_weak_pointer(G_OBJECT(w), reinterpret_cast<gpointer*>(&editorFocado));
  }
  void soltarJanela() {
    if (janela && focoId) g_signal_handler_disconnect(janela, focoId);
    if (janela) g_object_remove_weak_pointer(G_OBJECT(janela), reinterpret_cast<gpointer*>(&janela));
    janela = nullptr;
    focoId = 0;
  }
};

void seguirVoltar(Barra* b) {
  const bool pode = NavegacaoDaBarraDesktop::instance().profundidade() > 1 || TelasNoLayout::emUso();
  gtk_widget_set_sensitive(b->voltar, pode);
}

void seguirLateral(Barra* b) { gtk_widget_set_sensitive(b->lateral, ComandosDaBarraDesktop::instance().temLateral()); }

void seguirMaximizacao(Barra* b) {
  gtk_widget_set_visible(b->maximizar, !b->maximizada);
  gtk_widget_set_visible(b->restaurar, b->maximizada);
}

// A text editor, or the editor `w` lies inside.
GtkWidget* editorDe(GtkWidget* w) {
  for (; w; w = gtk_widget_get_parent(w))
    if (GTK_IS_EDITABLE(w) || GTK_IS_TEXT_VIEW(w)) return w;
  return nullptr;
}

void editar(Barra* b, const std::string& acao) {
  GtkWidget* e = b->editorFocado;
  if (!e || gtk_widget_in_destruction(e) || !gtk_widget_get_mapped(e)) return;
  if (acao == "selecionar-tudo") {
    if (GTK_IS_EDITABLE(e)) gtk_editable_select_region(GTK_EDITABLE(e), 0, -1);
    else g_signal_emit_by_name(e, "select-all", TRUE);
    return;
  }
  const char* sinal = acao == "recortar" ? "cut-clipboard"
                      : acao == "copiar" ? "copy-clipboard"
                      : acao == "colar"  ? "paste-clipboard"
                      : acao == "desfazer" ? "undo"
                      : acao == "refazer"  ? "redo"
                                           : nullptr;
  // Editors without an undo history have no such signal.
  if (sinal && g_signal_lookup(sinal, G_OBJECT_TYPE(e))) g_signal_emit_by_name(e, sinal);
}

using Operacao = base::Tarefa<void> (GerenciadorDeJanelas::*)();

// Through the window plug-in; straight on the window when it is not there.
base::Tarefa<void> operar(GtkWidget* raiz, Operacao op, void (*semPlugin)(GtkWindow*)) {
  bool feito = true;
  try {
    co_await (GerenciadorDeJanelas::instance().*op)();
  } catch (const std::exception&) {
    feito = false;
  }
  if (feito) co_return;
  GtkWidget* topo = gtk_widget_get_toplevel(raiz);
  if (GTK_IS_WINDOW(topo)) semPlugin(GTK_WINDOW(topo));
}

base::Tarefa<void> lerMaximizacao(Barra* b) {
  bool maximizada = false;
  try {
    maximizada = co_await GerenciadorDeJanelas::instance().estaMaximizada();
  } catch (const std::exception&) {
    GtkWidget* topo = gtk_widget_get_toplevel(b->raiz);
    maximizada = GTK_IS_WINDOW(topo) && gtk_window_is_maximized(GTK_WINDOW(topo));
  }
  // The scope goes with the bar: here it is still on screen.
  b->maximizada = maximizada;
  seguirMaximizacao(b);
}

void rodar(Barra* b, const std::string& valor) {
  const AcoesDaMoldura& a = *b->acoes;
  auto chamar = [](const std::function<void()>& f) {
    if (f) f();
  };
  if (valor == "novo-chat") chamar(a.novoChat);
  else if (valor == "configuracoes") chamar(a.ajustes);
  else if (valor == "fechar-janela")
    b->escopo.disparar(operar(b->raiz, &GerenciadorDeJanelas::fechar, [](GtkWindow* j) { gtk_window_close(j); }),
                       "fechar a janela pela barra");
  else if (valor == "lateral") ComandosDaBarraDesktop::instance().alternarLateral();
  else if (valor == "tela-cheia") alternarTelaCheia(b->raiz);
  else if (valor == "relatar") chamar(a.relatarProblema);
  else if (valor == "sobre") chamar(a.sobre);
  else editar(b, valor);
}

GtkWidget* botaoDaBarra(const char* icone, const char* nome, const char* dica) {
  GtkWidget* botao = gtk::botaoDeIcone(icone, nome, t(dica));
  gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
  gtk_style_context_add_class(gtk_widget_get_style_context(botao), "botao-da-barra");
  gtk_widget_set_valign(botao, GTK_ALIGN_CENTER);
  // 16 px: the theme has these icons drawn at that size, so the first frame
  // needs no SVG renderer (6 MB in the process) for them.
  if (GtkWidget* img = gtk_button_get_image(GTK_BUTTON(botao)))
    if (GTK_IS_IMAGE(img)) gtk_image_set_pixel_size(GTK_IMAGE(img), 16);
  return botao;
}

// The menu's sections: a divider starts a new one. The report item is left
// out without a report flow.
std::vector<SecaoDoMenu<std::string>> secoesDe(const Barra* b, const MenuDaBarra& m) {
  std::vector<SecaoDoMenu<std::string>> secoes(1);
  for (const auto& item : m.itens) {
    if (item.valor == "relatar" && !b->acoes->relatarProblema) continue;
    if (item.divisorAntes && !secoes.back().itens.empty()) secoes.emplace_back();
    ItemDoMenu<std::string> i{t(item.rotulo), item.icone, item.valor};
    i.chave = "barra-item-" + item.valor;
    if (!item.tecla.empty()) i.dica = textoDoAtalho(item.tecla);
    secoes.back().itens.push_back(std::move(i));
  }
  return secoes;
}

base::Tarefa<void> abrirMenu(Barra* b, GtkWidget* rotulo, const MenuDaBarra* m) {
  // A tap on the label while its menu is open only closes it.
  if (b->menuAberto) co_return;
  b->menuAberto = true;
  const std::optional<std::string> escolha = co_await menuNoControle<std::string>(rotulo, secoesDe(b, *m));
  b->menuAberto = false;
  if (escolha) rodar(b, *escolha);
}

GtkWidget* menuDaBarra(Barra* b, const MenuDaBarra& m) {
  GtkWidget* botao = gtk_button_new_with_label(t(m.rotulo));
  gtk_widget_set_name(botao, ("barra-menu-" + m.valor).c_str());
  gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
  gtk_style_context_add_class(gtk_widget_get_style_context(botao), "menu-da-barra");
  gtk_widget_set_valign(botao, GTK_ALIGN_CENTER);
  gtk::aoClicar(botao, [b, botao, menu = &m] { b->escopo.disparar(abrirMenu(b, botao, menu), "menu da barra"); });
  return botao;
}

void aoMudarFoco(GtkWindow*, GtkWidget* foco, gpointer d) {
  auto* b = static_cast<Barra*>(d);
  // Focus going elsewhere (the menu itself) keeps the last editor.
  if (GtkWidget* e = editorDe(foco); e && gtk_widget_get_mapped(e)) b->lembrarEditor(foco);
}

void aoMudarDeJanela(GtkWidget* raiz, GtkWidget*, gpointer d) {
  auto* b = static_cast<Barra*>(d);
  GtkWidget* topo = gtk_widget_get_toplevel(raiz);
  if (!GTK_IS_WINDOW(topo)) topo = nullptr;
  if (topo == b->janela) return;
  b->soltarJanela();
  if (!topo) return;
  b->janela = topo;
  g_object_add_weak_pointer(G_OBJECT(topo), reinterpret_cast<gpointer*>(&b->janela));
  b->focoId = g_signal_connect(topo, "set-focus", G_CALLBACK(aoMudarFoco), b);
  if (GtkWidget* f = gtk_window_get_focus(GTK_WINDOW(topo))) aoMudarFoco(GTK_WINDOW(topo), f, b);
}

} // namespace

GtkWidget* ZereziTitleBar(const AcoesDaMoldura& acoes) {
  instalarEstiloDaBarraDeTitulo();
  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(raiz, "barra-superior-desktop");
  gtk_widget_set_size_request(raiz, -1, kAltura);
  auto* b = new Barra{&acoes, raiz};
  g_object_set_data_full(G_OBJECT(raiz), "zerezi-barra", b, [](gpointer d) { delete static_cast<Barra*>(d); });

  gtk_widget_set_margin_start(raiz, 4);
  b->voltar = botaoDaBarra("go-previous-symbolic", "barra-voltar", "Voltar");
  gtk::aoClicar(b->voltar, [b] {
    if (b->acoes->voltar) b->acoes->voltar();
  });
  GtkWidget* avancar = botaoDaBarra("go-next-symbolic", "barra-avancar", "Avançar");
  gtk_widget_set_sensitive(avancar, FALSE);
  b->lateral = botaoDaBarra("view-dual-symbolic", "barra-lateral", "Mostrar ou ocultar conversas");
  gtk::aoClicar(b->lateral, [] { ComandosDaBarraDesktop::instance().alternarLateral(); });
  for (GtkWidget* w : {b->voltar, avancar, b->lateral}) gtk_box_pack_start(GTK_BOX(raiz), w, FALSE, FALSE, 0);
  gtk_widget_set_margin_end(b->lateral, 7);
  for (const auto& m : menusDaBarra()) gtk_box_pack_start(GTK_BOX(raiz), menuDaBarra(b, m), FALSE, FALSE, 0);

  // Dragging the empty part moves the window.
  GtkWidget* arrasto = gtk_event_box_new();
  gtk_widget_set_name(arrasto, "barra-arrasto");
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(arrasto), FALSE);
  gtk_widget_set_hexpand(arrasto, TRUE);
  g_signal_connect(arrasto, "button-press-event", G_CALLBACK(+[](GtkWidget* w, GdkEventButton* e, gpointer) -> gboolean {
                     GtkWidget* topo = gtk_widget_get_toplevel(w);
                     if (e->button != GDK_BUTTON_PRIMARY || e->type != GDK_BUTTON_PRESS || !GTK_IS_WINDOW(topo))
                       return FALSE;
                     gtk_window_begin_move_drag(GTK_WINDOW(topo), static_cast<gint>(e->button),
                                                static_cast<gint>(e->x_root), static_cast<gint>(e->y_root), e->time);
                     return TRUE;
                   }),
                   nullptr);
  gtk_box_pack_start(GTK_BOX(raiz), arrasto, TRUE, TRUE, 0);

  GtkWidget* minimizar = botaoDaBarra("window-minimize-symbolic", "barra-minimizar", "Minimizar");
  gtk::aoClicar(minimizar, [b] {
    b->escopo.disparar(operar(b->raiz, &GerenciadorDeJanelas::minimizar, gtk_window_iconify), "minimizar pela barra");
  });
  b->maximizar = botaoDaBarra("window-maximize-symbolic", "barra-maximizar", "Maximizar");
  gtk::aoClicar(b->maximizar, [b] {
    b->escopo.disparar(operar(b->raiz, &GerenciadorDeJanelas::maximizar, gtk_window_maximize), "maximizar pela barra");
  });
  b->restaurar = botaoDaBarra("window-restore-symbolic", "barra-restaurar", "Restaurar");
  gtk::aoClicar(b->restaurar, [b] {
    b->escopo.disparar(operar(b->raiz, &GerenciadorDeJanelas::desmaximizar, gtk_window_unmaximize),
                       "restaurar pela barra");
  });
  GtkWidget* fechar = botaoDaBarra("window-close-symbolic", "barra-fechar", "Fechar");
  gtk::aoClicar(fechar, [b] { rodar(b, "fechar-janela"); });
  for (GtkWidget* w : {minimizar, b->maximizar, b->restaurar, fechar}) gtk_box_pack_start(GTK_BOX(raiz), w, FALSE, FALSE, 0);

  b->ouvinteNavegacao = NavegacaoDaBarraDesktop::instance().adicionarOuvinte([b] { seguirVoltar(b); });
  b->ouvinteTelas = TelasNoLayout::instance().adicionarOuvinte([b] { seguirVoltar(b); });
  b->ouvinteComandos = ComandosDaBarraDesktop::instance().adicionarOuvinte([b] { seguirLateral(b); });
  b->ouvinteJanela = GerenciadorDeJanelas::instance().adicionarOuvinte([b](EventoDaJanela e) {
    if (e != EventoDaJanela::maximizou && e != EventoDaJanela::restaurou) return;
    b->maximizada = e == EventoDaJanela::maximizou;
    seguirMaximizacao(b);
  });
  g_signal_connect(raiz, "hierarchy-changed", G_CALLBACK(aoMudarDeJanela), b);
  g_signal_connect(raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* b = static_cast<Barra*>(d);
                     if (!b->ouvinteNavegacao) return;
                     NavegacaoDaBarraDesktop::instance().removerOuvinte(std::exchange(b->ouvinteNavegacao, 0));
                     TelasNoLayout::instance().removerOuvinte(b->ouvinteTelas);
                     ComandosDaBarraDesktop::instance().removerOuvinte(b->ouvinteComandos);
                     GerenciadorDeJanelas::instance().removerOuvinte(b->ouvinteJanela);
                     b->soltarJanela();
                     b->lembrarEditor(nullptr);
                   }),
                   b);
  gtk_widget_show_all(raiz);
  gtk_widget_set_no_show_all(b->maximizar, TRUE);
  gtk_widget_set_no_show_all(b->restaurar, TRUE);
  seguirVoltar(b);
  seguirLateral(b);
  seguirMaximizacao(b);
  b->escopo.disparar(lerMaximizacao(b), "ler se a janela está maximizada");
  return raiz;
}

void escolherNaBarra(GtkWidget* barra, const std::string& valor) {
  auto* b = barra ? static_cast<Barra*>(g_object_get_data(G_OBJECT(barra), "zerezi-barra")) : nullptr;
  if (!b) return;
  for (const auto& m : menusDaBarra()) {
    for (const auto& s : secoesDe(b, m))
      for (const auto& i : s.itens)
        if (i.valor == valor) return rodar(b, valor);
  }
}

} // namespace zerezi
