#include "ui/settings_page/publico/settings_page.hpp"

#include <gtk/gtk.h>

#include <algorithm>

#include "app/desktop/bandeja.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/avisos/inbox_page.hpp"
#include "ui/descobrir/descobrir_page.hpp"
#include "ui/governanca/publico/permissoes_page.hpp"
#include "mensagens/telas/mensagens_page.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"
#include "ui/pecas/avatar.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/settings_page/contexto_page.hpp"
#include "ui/settings_page/estado_dos_ajustes.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/trilho/zerezi_rail.hpp"
#include "ui/uso/uso_page.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

constexpr const char* kEstado = "zerezi-estado-dos-ajustes";
constexpr int kLarguraDoMenu = 292;
constexpr int kLarguraDoMiolo = 760;

// Pages this build can open itself; the rest only when another screen
// registered them by id.
const char* const kPaginasProprias[] = {"uso", "avisos", "descobrir", "contexto", "permissoes"};

bool paginaPropria(const std::string& p) {
  for (const char* q : kPaginasProprias)
    if (p == q) return true;
  return false;
}

EstadoDosAjustes* estadoDe(GtkWidget* w) {
  for (; w; w = gtk_widget_get_parent(w))
    if (auto* e = static_cast<EstadoDosAjustes*>(g_object_get_data(G_OBJECT(w), kEstado))) return e;
  return nullptr;
}

bool larguraLarga(GtkWidget* raiz, int larguraAlocada) {
  if (DentroDoLayout::de(raiz)) return larguraAlocada >= 760;
  GtkWidget* topo = gtk_widget_get_toplevel(raiz);
  int largura = larguraAlocada;
  if (GTK_IS_WINDOW(topo)) gtk_window_get_size(GTK_WINDOW(topo), &largura, nullptr);
  return largura >= 900;
}

bool formaInicial() {
  Navegador* n = Navegador::raiz();
  GtkWindow* j = n ? n->janela() : nullptr;
  if (!j) return true;
  int largura = 0;
  gtk_window_get_size(j, &largura, nullptr);
  return largura >= 900;
}

// A page on the wide pane: a plain heading with the way back above it; its
// end is the completion of the opening.
GtkWidget* moldurarNoPainel(EstadoDosAjustes& e, GtkWidget* pagina) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(caixa, "ajustes-pagina-no-painel");
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_container_set_border_width(GTK_CONTAINER(topo), 6);
  GtkWidget* voltar = gtk::botaoDeIcone("go-previous-symbolic", "ajustes-painel-voltar", t("Voltar"));
  gtk::aoClicar(voltar, [&e] {
    if (e.painel) e.painel->desempilhar();
  });
  gtk_box_pack_start(GTK_BOX(topo), voltar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), topo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), pagina, TRUE, TRUE, 0);
  gtk_widget_show_all(caixa);
  return caixa;
}

void montarCorpo(EstadoDosAjustes& e);

GtkWidget* trilho(EstadoDosAjustes& e) {
  auto destino = [&e](const char* id) -> std::function<void()> {
    for (const auto& d : e.destinos())
      if (d.id == id) return [&e, id = std::string(id)] { e.abrirDestinoPorId(id); };
    return {};
  };
  CamposDoTrilho c;
  c.destinoAtual = DestinoDoTrilho::ajustes;
  c.aoInicio = [&e] {
    if (Navegador* n = navegadorDe(e.raiz)) n->desempilhar();
  };
  c.aoBiblioteca = destino("biblioteca");
  c.aoTarefas = destino("tarefas-longas");
  c.aoConexoes = destino("ssh");
  if (PaginasDosAjustes::tem("ia-local"))
    c.aoIaLocal = [&e, app = &e.app] {
      if (Navegador* n = navegadorDe(e.raiz))
        abrirTela("ia-local", [app] { return PaginasDosAjustes::criar("ia-local", *app, false); }, *n,
                  DestinoDoTrilho::iaLocal);
    };
  if (PaginasDosAjustes::tem("personalizar"))
    c.aoPersonalizar = [&e, app = &e.app] {
      if (Navegador* n = navegadorDe(e.raiz))
        abrirTela("personalizar", [app] { return PaginasDosAjustes::criar("personalizar", *app, false); }, *n,
                  DestinoDoTrilho::personalizar);
    };
  c.aoMensagens = [&e, app = &e.app] {
    if (Navegador* n = navegadorDe(e.raiz))
      abrirTela("mensagens", [app] { return MensagensPage(*app); }, *n, DestinoDoTrilho::mensagens);
  };
  c.aoAjustes = [&e] {
    e.voltarAoTopo();
    e.destinoAtualId = "conta";
    e.refazer();
  };
  c.aoPerfil = destino("perfil");
  c.aoUso = destino("uso");
  c.aoAjuda = destino("descobrir");
  return ZereziRail::criar(e.app, std::move(c))->widget();
}

void aoAlocar(GtkWidget* raiz, GdkRectangle* a, gpointer dado) {
  auto* e = static_cast<EstadoDosAjustes*>(dado);
  const bool largo = larguraLarga(raiz, a->width);
  const bool noLayout = DentroDoLayout::de(raiz);
  if (e->largo == largo && e->noLayout == noLayout) return;
  e->largo = largo;
  e->noLayout = noLayout;
  e->corpoVelho = true;
  // Not inside the allocation: the form is rebuilt once the event is done.
  e->refazer();
}

void montarBarra(EstadoDosAjustes& e) {
  const bool largo = e.largo.value_or(true);
  gtk_widget_set_visible(e.barra, !largo);
  const bool detalhe = !largo && e.secaoAberta;
  gtk_widget_set_visible(e.voltar, detalhe);
  const std::string titulo = e.tituloAberto ? *e.tituloAberto : e.secaoAberta ? *e.secaoAberta : "Ajustes";
  gtk::definirTexto(e.tituloDaBarra, t(titulo));
}

// The menu: its head (way back, search field) made once per form, and the
// list the filter fills, made again at each change.
GtkWidget* listaRolavel(EstadoDosAjustes& e, const char* nome, bool estreito) {
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_name(rolagem, nome);
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 10);
  GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  montarCabecaDoMenu(e, cabeca, estreito);
  gtk_box_pack_start(GTK_BOX(coluna), cabeca, FALSE, FALSE, 0);
  e.listaDoMenu = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(coluna), e.listaDoMenu, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(rolagem), coluna);
  return rolagem;
}

void soltarBusca(EstadoDosAjustes& e) {
  if (GtkWidget* pai = gtk_widget_get_parent(e.busca)) gtk_container_remove(GTK_CONTAINER(pai), e.busca);
}

void montarCorpo(EstadoDosAjustes& e) {
  soltarBusca(e);
  if (e.corpo) gtk_widget_destroy(e.corpo);
  e.corpo = nullptr;
  e.listaDoMenu = nullptr;
  e.secaoNoPainel = nullptr;
  e.painel.reset();
  const bool largo = e.largo.value_or(true);
  e.noLayout = DentroDoLayout::de(e.raiz);
  e.corpoVelho = false;
  if (largo) {
    e.corpo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    // The layout area stands beside the window's own rail already.
    if (!e.noLayout) {
      gtk_box_pack_start(GTK_BOX(e.corpo), trilho(e), FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(e.corpo), gtk_separator_new(GTK_ORIENTATION_VERTICAL), FALSE, FALSE, 0);
    }
    GtkWidget* menu = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_size_request(menu, kLarguraDoMenu, -1);
    gtk_box_pack_start(GTK_BOX(menu), listaRolavel(e, "ajustes-menu-lateral", false), TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(e.corpo), menu, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(e.corpo), gtk_separator_new(GTK_ORIENTATION_VERTICAL), FALSE, FALSE, 0);
    e.painel = std::make_unique<PilhaDePaginas>();
    gtk_widget_set_name(e.painel->widget(), "ajustes-painel");
    e.secaoNoPainel = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_name(e.secaoNoPainel, "ajustes-secao-aberta");
    e.painel->empilhar(e.secaoNoPainel);
    gtk_box_pack_start(GTK_BOX(e.corpo), e.painel->widget(), TRUE, TRUE, 0);
  } else {
    e.corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    if (!e.secaoAberta) {
      gtk_box_pack_start(GTK_BOX(e.corpo), listaRolavel(e, "ajustes-menu-mobile", true), TRUE, TRUE, 0);
    } else {
      e.secaoNoPainel = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
      gtk_box_pack_start(GTK_BOX(e.corpo), e.secaoNoPainel, TRUE, TRUE, 0);
    }
  }
  gtk_box_pack_start(GTK_BOX(e.raiz), e.corpo, TRUE, TRUE, 0);
  e.refazerMenu();
  e.refazerSecao();
  montarBarra(e);
  gtk_widget_show_all(e.corpo);
}

} // namespace

EstadoDosAjustes::~EstadoDosAjustes() {
  if (busca) g_object_unref(busca);
}

bool janelaPrincipal() {
  // Only the main window's process sets up the tray's way out.
  return static_cast<bool>(Bandeja::instance().encerrar);
}

std::vector<DestinoAjustes> EstadoDosAjustes::destinos() const {
  CondicoesDosAjustes c;
  c.conectado = sincronizacaoDaConta(app).syncProvider() != nullptr;
  c.janelaPrincipal = janelaPrincipal();
  c.paginaExiste = [](const std::string& p) { return paginaPropria(p) || PaginasDosAjustes::tem(p); };
  // The titles of the sections this build draws (building them draws nothing).
  auto titulos = std::make_shared<std::vector<std::string>>();
  for (const auto& s : const_cast<EstadoDosAjustes*>(this)->secoes()) titulos->push_back(s.titulo);
  c.secaoExiste = [titulos](const std::string& s) {
    return std::find(titulos->begin(), titulos->end(), s) != titulos->end();
  };
  return destinosDosAjustes(c);
}

std::vector<SecaoDosAjustes> EstadoDosAjustes::secoes() {
  std::vector<SecaoDosAjustes> fora;
  secoesDaConta(*this, fora);
  secoesDaIa(*this, fora);
  secaoDaAssinatura(*this, fora);
  secoesDoAplicativo(*this, fora);
  secaoDaAparencia(*this, fora);
  secaoSobre(*this, fora);
  return fora;
}

GtkWidget* EstadoDosAjustes::construirPagina(const std::string& pagina) {
  const bool embutida = largo.value_or(true);
  if (pagina == "uso") return UsoPage::criar(app);
  if (pagina == "avisos") return InboxPage(app);
  if (pagina == "descobrir") return DescobrirPage(embutida);
  if (pagina == "contexto") return ContextoPage(app);
  if (pagina == "permissoes") return PermissoesPage();
  return PaginasDosAjustes::criar(pagina, app, embutida);
}

void EstadoDosAjustes::abrirDestino(const DestinoAjustes& d) {
  voltarAoTopo();
  if (d.secao) {
    destinoAtualId = d.id;
    secaoAberta = d.secao;
    tituloAberto = d.titulo;
    if (largo.value_or(true)) {
      refazerMenu();
      refazerSecao();
    } else {
      montarCorpo(*this);
    }
    return;
  }
  if (GtkWidget* p = construirPagina(d.pagina)) abrir(p, d.id);
}

void EstadoDosAjustes::abrir(GtkWidget* pagina, std::optional<std::string> destinoId) {
  if (!largo.value_or(true)) {
    if (Navegador* n = navegadorDe(raiz)) {
      n->empilhar(pagina);
    } else {
      g_object_ref_sink(pagina);
      gtk_widget_destroy(pagina);
      g_object_unref(pagina);
    }
    return;
  }
  const int minha = ++geracao;
  if (destinoId) destinoAtualId = *destinoId;
  if (!painel) {
    g_object_ref_sink(pagina);
    gtk_widget_destroy(pagina);
    g_object_unref(pagina);
    refazerMenu();
    return;
  }
  GtkWidget* moldura = moldurarNoPainel(*this, pagina);
  struct Fim {
    EstadoDosAjustes* e;
    std::weak_ptr<int> vida;
    int geracao;
    bool comDestino;
  };
  auto* fim = new Fim{this, vida, minha, destinoId.has_value()};
  g_signal_connect_data(
      moldura, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
        auto* f = static_cast<Fim*>(d);
        if (f->vida.expired() || f->e->geracao != f->geracao) return;
        f->e->atalhoAberto.reset();
        if (f->comDestino) f->e->destinoAtualId = "conta";
        f->e->refazer();
      }),
      fim, [](gpointer d, GClosure*) { delete static_cast<Fim*>(d); }, GConnectFlags(0));
  painel->empilhar(moldura);
  refazerMenu();
}

void EstadoDosAjustes::voltarAoTopo() {
  ++geracao;
  if (painel) painel->voltarAoPrimeiro();
  atalhoAberto.reset();
}

void EstadoDosAjustes::abrirDestinoPorId(const std::string& id) {
  for (const auto& d : destinos())
    if (d.id == id) {
      abrirDestino(d);
      return;
    }
}

void EstadoDosAjustes::voltarAoMenu() {
  secaoAberta.reset();
  tituloAberto.reset();
  montarCorpo(*this);
}

void EstadoDosAjustes::refazer() {
  if (refazerPendente) return;
  // The source goes with the page (see "destroy"), so `this` outlives it.
  refazerPendente = g_idle_add(
      +[](gpointer d) -> gboolean {
        static_cast<EstadoDosAjustes*>(d)->refazerAgora();
        return G_SOURCE_REMOVE;
      },
      this);
}

void EstadoDosAjustes::refazerAgora() {
  refazerPendente = 0;
  const bool largoAgora = largo.value_or(true);
  const bool menuNaTela = listaDoMenu != nullptr && !painel;
  // The narrow form shows either the menu or a section: a change of that
  // choice (or of form) needs the body made again.
  const bool precisaCorpo = !corpo || corpoVelho || (!largoAgora && menuNaTela == secaoAberta.has_value()) ||
                            (largoAgora != (painel != nullptr));
  if (precisaCorpo) {
    montarCorpo(*this);
    return;
  }
  refazerMenu();
  if (!arrastando) refazerSecao();
  montarBarra(*this);
}

void EstadoDosAjustes::refazerMenu() {
  if (!listaDoMenu) return;
  gtk::esvaziar(listaDoMenu);
  montarMenu(*this, listaDoMenu, !largo.value_or(true));
  gtk_widget_show_all(listaDoMenu);
}

void EstadoDosAjustes::refazerSecao() {
  if (!secaoNoPainel) return;
  gtk::esvaziar(secaoNoPainel);
  auto todas = secoes();
  if (todas.empty()) return;
  const bool largoAgora = largo.value_or(true);
  const SecaoDosAjustes* escolhida = nullptr;
  if (largoAgora) {
    // The section of the current destination, else the first one.
    auto alvo = secaoDoDestino(destinos(), destinoAtualId);
    for (const auto& s : todas)
      if (alvo && s.titulo == *alvo) escolhida = &s;
    if (!escolhida) escolhida = &todas.front();
  } else {
    for (const auto& s : todas)
      if (secaoAberta && s.titulo == *secaoAberta) escolhida = &s;
    if (!escolhida) return;
  }
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_name(rolagem, ((largoAgora ? "ajustes-secao-" : "ajustes-detalhe-mobile-") + escolhida->titulo).c_str());
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 18);
  if (largoAgora) {
    GtkWidget* titulo = gtk_label_new(t(escolhida->titulo).c_str());
    gtk_label_set_xalign(GTK_LABEL(titulo), 0);
    gtk_widget_set_name(titulo, "ajustes-titulo-da-secao");
    PangoAttrList* at = pango_attr_list_new();
    pango_attr_list_insert(at, pango_attr_size_new_absolute(19 * PANGO_SCALE));
    pango_attr_list_insert(at, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
    gtk_label_set_attributes(GTK_LABEL(titulo), at);
    pango_attr_list_unref(at);
    gtk_box_pack_start(GTK_BOX(coluna), titulo, FALSE, FALSE, 4);
  }
  escolhida->montar(coluna);
  gtk_container_add(GTK_CONTAINER(rolagem), Miolo(coluna, kLarguraDoMiolo));
  gtk_box_pack_start(GTK_BOX(secaoNoPainel), rolagem, TRUE, TRUE, 0);
  gtk_widget_show_all(secaoNoPainel);
}

GtkWidget* SettingsPage(AppState& estado, const std::string& destinoInicial) {
  auto* e = new EstadoDosAjustes(estado);
  e->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(e->raiz, "pagina_ajustes");
  g_object_set_data_full(G_OBJECT(e->raiz), kEstado, e, [](gpointer p) { delete static_cast<EstadoDosAjustes*>(p); });
  e->destinoAtualId = destinoInicial;

  e->barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(e->barra, "ajustes-barra");
  gtk_container_set_border_width(GTK_CONTAINER(e->barra), 6);
  e->voltar = gtk::botaoDeIcone("go-previous-symbolic", "ajustes-voltar-ao-menu", t("Voltar"));
  gtk::aoClicar(e->voltar, [e] { e->voltarAoMenu(); });
  gtk_box_pack_start(GTK_BOX(e->barra), e->voltar, FALSE, FALSE, 0);
  e->tituloDaBarra = gtk_label_new("");
  gtk_widget_set_name(e->tituloDaBarra, "ajustes-titulo-da-barra");
  gtk_label_set_xalign(GTK_LABEL(e->tituloDaBarra), 0);
  gtk_box_pack_start(GTK_BOX(e->barra), e->tituloDaBarra, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(e->barra), AvatarUsuario(estado, 26), FALSE, FALSE, 0);
  gtk_widget_set_no_show_all(e->barra, TRUE);
  gtk_widget_set_no_show_all(e->voltar, TRUE);
  gtk_widget_show(e->tituloDaBarra);
  gtk_box_pack_start(GTK_BOX(e->raiz), e->barra, FALSE, FALSE, 0);

  e->busca = CampoBuscaAjustes(*e);
  g_object_ref_sink(e->busca);

  // A section destination shows from the start in both forms; a page
  // destination opens once the page stands in a window.
  const auto ds = e->destinos();
  std::optional<DestinoAjustes> inicial;
  for (const auto& d : ds)
    if (d.id == destinoInicial) {
      inicial = d;
      break;
    }
  if (inicial && inicial->secao && destinoInicial != "conta") {
    e->secaoAberta = inicial->secao;
    e->tituloAberto = inicial->titulo;
  }
  e->largo = formaInicial();
  montarCorpo(*e);
  if (inicial && !inicial->secao) {
    struct Abertura {
      EstadoDosAjustes* e;
      std::weak_ptr<int> vida;
      DestinoAjustes d;
    };
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        +[](gpointer p) -> gboolean {
          auto* a = static_cast<Abertura*>(p);
          if (!a->vida.expired() && gtk_widget_get_toplevel(a->e->raiz) != a->e->raiz) a->e->abrirDestino(a->d);
          return G_SOURCE_REMOVE;
        },
        new Abertura{e, e->vida, *inicial}, [](gpointer p) { delete static_cast<Abertura*>(p); });
  }

  g_signal_connect(e->raiz, "size-allocate", G_CALLBACK(aoAlocar), e);
  e->ouvinte = nucleo(estado).adicionarOuvinte([e] { e->refazer(); });
  g_signal_connect(e->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* e = static_cast<EstadoDosAjustes*>(d);
                     if (e->ouvinte) nucleo(e->app).removerOuvinte(e->ouvinte);
                     e->ouvinte = 0;
                     if (e->refazerPendente) g_source_remove(e->refazerPendente);
                     e->refazerPendente = 0;
                     e->vida.reset();
                     e->painel.reset();
                   }),
                   e);
  gtk_widget_show(e->raiz);
  return e->raiz;
}

void abrirNosAjustes(GtkWidget* origem, GtkWidget* pagina, std::optional<std::string> destinoId) {
  if (EstadoDosAjustes* e = estadoDe(origem)) {
    e->abrir(pagina, std::move(destinoId));
    return;
  }
  if (Navegador* n = navegadorDe(origem)) n->empilhar(pagina);
}

} // namespace zerezi
