// The conversation sidebar on screen, found by its widget names: its two
// forms, the empty list, tabs, search, folder headers and their buttons.
#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <chrono>

#include "app/chat/faixa_visual.hpp"
#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/lateral/estado_da_lateral.hpp"
#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "core/projetos/projetos.hpp"
#include "core/tarefas/status_das_conversas.hpp"
#include "data/banco/db.hpp"
#include "data/registros/message.hpp"
#include "llm/transportes/registry.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/moldura/lateral/barra_lateral.hpp"
#include "ui/moldura/lateral/ficha_da_pasta.hpp"
#include "ui/moldura/lateral/ganchos_da_lateral.hpp"

using namespace zerezi;
using namespace std::chrono_literals;

namespace {

struct Lateral : teste::EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    Projetos::instance().recentes.clear();
    listaDeConversas(*estado).agrupamento = Agrupamento::projeto;
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 300, 700);
    ganchosAntes = GanchosDaLateral::instance();
  }
  void TearDown() override {
    if (janela) gtk_widget_destroy(janela);
    teste::girar(20ms);
    GanchosDaLateral::instance() = ganchosAntes;
    Projetos::instance().recentes.clear();
    teste::EstadoTeste::TearDown();
  }
  BarraLateral* montar(OpcoesDaLateral o = {}) {
    GtkWidget* w = BarraLateral::criar(*estado, std::move(o));
    gtk_container_add(GTK_CONTAINER(janela), w);
    gtk_widget_show_all(janela);
    teste::girar(20ms);
    return BarraLateral::de(w);
  }
  Conversation conversa(const std::string& titulo, std::int64_t quando, const std::string& projeto = "") {
    return gravarConversaComMensagem(titulo, quando, projeto);
  }
  GtkWidget* w(const std::string& nome) { return teste::achar(janela, nome); }
  // A sidebar over n conversations outside any folder.
  BarraLateral* montarComConversas(int n) {
    std::vector<LinhaDaLista> muitas;
    for (int i = 0; i < n; ++i)
      muitas.emplace_back(
          LinhaDeConversa{Conversation("id-" + std::to_string(i), "", "", "", "Conversa " + std::to_string(i), i, i)});
    BarraLateral* b = montar();
    listaDeConversas(*estado).linhasDaLista = std::move(muitas);
    nucleo(*estado).notifyListeners();
    return b;
  }
  static GtkAdjustment* rolagemDe(BarraLateral* b) {
    return gtk_scrolled_window_get_vadjustment(
        GTK_SCROLLED_WINDOW(gtk_widget_get_ancestor(b->lista(), GTK_TYPE_SCROLLED_WINDOW)));
  }
  // Scrolls to v and waits until the rows that asks for are made.
  static void rolar(BarraLateral* b, double v) {
    gtk_adjustment_set_value(rolagemDe(b), v);
    teste::girar(30ms);
    teste::esperarAte([&] { return b->emDia(); });
  }
  bool visivel(const std::string& nome) {
    GtkWidget* x = w(nome);
    return x && gtk_widget_is_visible(x);
  }
  std::vector<std::string> linhas(BarraLateral* b) {
    std::vector<std::string> r;
    for (int i = 0;; ++i) {
      GtkListBoxRow* row = gtk_list_box_get_row_at_index(GTK_LIST_BOX(b->lista()), i);
      if (!row) break;
      // Spare rows wait hidden at the end, with no key.
      if (std::string k = BarraLateral::chaveNaLista(GTK_WIDGET(row)); !k.empty()) r.push_back(std::move(k));
    }
    return r;
  }
  void ativar(BarraLateral* b, const std::string& nome) {
    g_signal_emit_by_name(b->lista(), "row-activated", BarraLateral::linhaNaLista(b->lista(), nome));
  }

  GtkWidget* janela = nullptr;
  GanchosDaLateral ganchosAntes;
  std::int64_t t0 = NucleoDoEstado::nowMs() - 3'600'000;
};

TEST_F(Lateral, TheFixedPanelHidesOnlyWhenAskedAndTheDrawerShowsTheAccount) {
  GanchosDaLateral::instance().painelDaConta = [] {
    GtkWidget* l = gtk_label_new("conta");
    gtk_widget_set_name(l, "painel-de-teste");
    return l;
  };
  struct {
    bool fixa;
    bool comOcultar;
    bool ocultar, conta;
  } casos[] = {{true, true, true, false}, {true, false, false, false}, {false, false, false, true}};
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.fixa) + std::to_string(c.comOcultar));
    int ocultou = 0;
    OpcoesDaLateral o;
    o.fixa = c.fixa;
    if (c.comOcultar) o.aoOcultar = [&] { ++ocultou; };
    BarraLateral* b = montar(std::move(o));
    EXPECT_EQ(visivel("ocultar-conversas"), c.ocultar);
    EXPECT_EQ(visivel("painel-de-teste"), c.conta);
    if (c.ocultar) {
      gtk_button_clicked(GTK_BUTTON(w("ocultar-conversas")));
      EXPECT_EQ(ocultou, 1);
    }
    // The chat page moves the one sidebar between its forms.
    b->definirFixa(!c.fixa);
    EXPECT_EQ(visivel("painel-de-teste"), c.fixa);
    gtk_widget_destroy(gtk_bin_get_child(GTK_BIN(janela)));
    teste::girar(10ms);
  }
}

// The label by the name follows the open conversation's assistant, as the
// same widget: the sidebar is not rebuilt for it.
TEST_F(Lateral, TheAssistantLabelFollowsTheOpenConversation) {
  montar();
  GtkWidget* rotulo = w("rotulo-zerezi");
  ASSERT_TRUE(rotulo);
  auto nome = [&] { return std::string(atk_object_get_name(gtk_widget_get_accessible(rotulo))); };
  auto esperado = [](ContextoVisual c) { return std::string("Zerezi ") + etiquetaDoAssistente(c).tag; };
  EXPECT_EQ(nome(), esperado(ContextoVisual::chatAgent));
  struct Caso {
    const char* nome;
    bool codigo, zu;
    ContextoVisual contexto;
  };
  for (const Caso& caso : {Caso{"código", true, false, ContextoVisual::vibeCoding},
                           Caso{"zu", false, true, ContextoVisual::zuSuporte},
                           Caso{"chat", false, false, ContextoVisual::chatAgent}}) {
    SCOPED_TRACE(caso.nome);
    Conversation c(NucleoDoEstado::newId(), "", "", "m", "t", 1, 1);
    c.codigo = caso.codigo;
    c.zu = caso.zu;
    nucleo(*estado).current = c;
    nucleo(*estado).notifyListeners();
    teste::girar(20ms);
    EXPECT_EQ(w("rotulo-zerezi"), rotulo);
    EXPECT_EQ(nome(), esperado(caso.contexto));
    EXPECT_NE(std::string(gtk_label_get_label(GTK_LABEL(rotulo))).find(etiquetaDoAssistente(caso.contexto).tag),
              std::string::npos);
  }
}

TEST_F(Lateral, AnEmptyListSaysSoAndTheVersionLineNeedsARealVersion) {
  struct {
    const char* versao;
    bool linha;
  } versoes[] = {{"0.0.0", false}, {"", false}, {"2.4.1", true}};
  for (const auto& v : versoes) {
    registry::guardarVersao({v.versao, "0"});
    montar();
    EXPECT_EQ(visivel("versao-da-lateral"), v.linha) << v.versao;
    gtk_widget_destroy(gtk_bin_get_child(GTK_BIN(janela)));
  }
  registry::guardarVersao({"0.0.0", "0"});
  montar();
  ASSERT_TRUE(visivel("lateral-vazia"));
  EXPECT_EQ(teste::textoDe(w("lateral-vazia")), "Nenhuma conversa ainda.");
  EXPECT_FALSE(visivel("rolagem_da_lista"));
  sincronizacaoDaConta(*estado).sincronizando = true;
  nucleo(*estado).notifyListeners();
  EXPECT_EQ(teste::textoDe(w("lateral-vazia")), "buscando suas conversas...");
  EXPECT_TRUE(visivel("linha-do-historico"));
  sincronizacaoDaConta(*estado).sincronizando = false;
  nucleo(*estado).notifyListeners();
}

TEST_F(Lateral, RowsCarryTheirKeysAndAFolderGrowsByItsMoreButton) {
  auto fixa = conversa("fixa", t0 + 100);
  fixa.pinned = true;
  base::rodar(db->upsertConversation(fixa));
  for (int i = 0; i < 25; ++i) conversa("p" + std::to_string(i), t0 + i, "Grande");
  auto solta = conversa("solta", t0 + 50);
  base::rodar(listaDeConversas(*estado).refreshConversations());
  BarraLateral* b = montar();
  auto l = linhas(b);
  ASSERT_GE(l.size(), 6u);
  EXPECT_EQ(l[0], "grupo:fixadas");
  EXPECT_EQ(l[1], "conversa:" + fixa.id());
  EXPECT_EQ(l[2], "divisor-de-fixadas");
  EXPECT_EQ(l[3], "grupo:p:Grande");
  EXPECT_EQ(std::count(l.begin(), l.end(), "mais-da-pasta:p:Grande"), 1);
  EXPECT_EQ(l[l.size() - 2], "separador-dos-chats-soltos");
  EXPECT_EQ(l.back(), "conversa:" + solta.id());
  EXPECT_EQ(teste::textoDe(teste::achar(BarraLateral::linhaNaLista(b->lista(), "mais-da-pasta:p:Grande"), "rotulo-mais-da-pasta")), "mais 5");

  ativar(b, "mais-da-pasta:p:Grande");
  ASSERT_TRUE(teste::esperarAte([&] { return BarraLateral::linhaNaLista(b->lista(), "mais-da-pasta:p:Grande") == nullptr; }));
  l = linhas(b);
  EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& s) { return s.starts_with("conversa:"); }), 27);

  // A tap on a header collapses its group, and the choice is stored.
  ativar(b, "grupo:p:Grande");
  ASSERT_TRUE(teste::esperarAte([&] { return linhas(b).size() < l.size(); }));
  EXPECT_TRUE(listaDeConversas(*estado).grupoRecolhido("p:Grande"));
  GtkWidget* cab = BarraLateral::linhaNaLista(b->lista(), "grupo:p:Grande");
  EXPECT_NE(teste::achar(cab, "chevron"), nullptr);
  EXPECT_EQ(teste::textoDe(teste::achar(cab, "quantidade-do-grupo")), "25");
}

// The remote folders are read once per update: a folder that becomes a
// remote one marks its rows as remote at the next update, and they can no
// longer be dragged to a local folder.
TEST_F(Lateral, ARowFollowsItsFolderBecomingRemote) {
  auto c = conversa("no servidor", t0 + 10, "Servidor");
  base::rodar(listaDeConversas(*estado).refreshConversations());
  BarraLateral* b = montar();
  auto linha = [&] { return BarraLateral::linhaNaLista(b->lista(), "conversa:" + c.id()); };
  ASSERT_NE(linha(), nullptr);
  EXPECT_EQ(teste::achar(linha(), "marca-remota"), nullptr);
  EXPECT_NE(gtk_drag_source_get_target_list(teste::achar(linha(), "alca-da-conversa")), nullptr);

  Projeto p;
  p.nome = "Servidor";
  p.onde = OndeMora::ssh;
  p.host = "servidor.exemplo";
  Projetos::instance().recentes.push_back(p);
  Projetos::instance().notifyListeners();
  ASSERT_TRUE(teste::esperarAte([&] { return linha() && teste::achar(linha(), "marca-remota"); }));
  EXPECT_EQ(gtk_drag_source_get_target_list(teste::achar(linha(), "alca-da-conversa")), nullptr);
}

TEST_F(Lateral, AFolderHeadersButtonsTakeClicksOnlyUnderThePointer) {
  conversa("um", t0, "Trabalho");
  base::rodar(listaDeConversas(*estado).refreshConversations());
  std::string pedida;
  GanchosDaLateral::instance().menuDaPasta = [&](GtkWidget*, const std::string& pasta, GanchosDaLateral::Ponto) {
    pedida = pasta;
  };
  BarraLateral* b = montar();
  GtkWidget* cab = BarraLateral::linhaNaLista(b->lista(), "grupo:p:Trabalho");
  ASSERT_NE(cab, nullptr);
  GtkWidget* menu = teste::achar(cab, "menu-da-pasta");
  GtkWidget* nova = teste::achar(cab, "nova-conversa-na-pasta");
  ASSERT_TRUE(menu && nova);
  EXPECT_FALSE(gtk_widget_is_sensitive(menu));
  EXPECT_FALSE(gtk_widget_is_sensitive(nova));
  EXPECT_EQ(teste::textoDe(teste::achar(cab, "titulo-do-grupo")), "Trabalho");
  EXPECT_EQ(gtk_widget_get_tooltip_text(teste::achar(cab, "ponto-sem-estado")), std::string("só o computador que hospeda sabe"));

  auto cruzar = [&](GdkEventType tipo) {
    GtkWidget* caixa = gtk_bin_get_child(GTK_BIN(cab));
    GdkEvent* e = gdk_event_new(tipo);
    e->crossing.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(caixa)));
    e->crossing.detail = GDK_NOTIFY_ANCESTOR;
    gtk_widget_event(caixa, e);
    gdk_event_free(e);
  };
  cruzar(GDK_ENTER_NOTIFY);
  EXPECT_TRUE(gtk_widget_is_sensitive(menu));
  EXPECT_TRUE(gtk_widget_is_sensitive(nova));
  gtk_button_clicked(GTK_BUTTON(menu));
  EXPECT_EQ(pedida, "Trabalho");
  cruzar(GDK_LEAVE_NOTIFY);
  EXPECT_FALSE(gtk_widget_is_sensitive(menu));
}

TEST_F(Lateral, TabsFilterTheListAndClosingTheSidebarDropsTheFilter) {
  base::rodar(store->setEstiloLista("abas"));
  conversa("local", t0 + 2, "Casa");
  conversa("solta", t0 + 1);
  base::rodar(listaDeConversas(*estado).refreshConversations());
  BarraLateral* b = montar();
  ASSERT_TRUE(visivel("abas-da-lista"));
  EXPECT_FALSE(visivel("acoes-da-aba")) << "the Chats tab has no project actions";
  ASSERT_TRUE(teste::esperarAte([&] {
    return listaDeConversas(*estado).filtroPedido && listaDeConversas(*estado).filtroPedido->incluirChatSolto;
  }));

  gtk_button_clicked(GTK_BUTTON(w("aba-1")));
  ASSERT_TRUE(teste::esperarAte([&] {
    return listaDeConversas(*estado).filtroPedido &&
           listaDeConversas(*estado).filtroPedido->projetos == std::set<std::string>{"Casa"};
  }));
  EXPECT_EQ(b->modelo().tipoDaAba(), lateral::kAbaLocal);
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("acoes-da-aba"); }));
  EXPECT_NE(w("acao-selecionar"), nullptr);

  gtk_widget_destroy(gtk_bin_get_child(GTK_BIN(janela)));
  ASSERT_TRUE(teste::esperarAte([&] { return !listaDeConversas(*estado).filtroPedido; }));
}

TEST_F(Lateral, SearchOpensTypesAndClearsWhenClosed) {
  conversa("receita de pão", t0 + 2);
  conversa("viagem", t0 + 1);
  base::rodar(listaDeConversas(*estado).refreshConversations());
  BarraLateral* b = montar();
  EXPECT_FALSE(visivel("busca-da-lateral"));
  gtk_button_clicked(GTK_BUTTON(w("alternar-busca")));
  ASSERT_TRUE(visivel("busca-da-lateral"));
  gtk_entry_set_text(GTK_ENTRY(w("busca-da-lateral")), "viagem");
  ASSERT_TRUE(teste::esperarAte([&] {
    return listaDeConversas(*estado).busca == "viagem" && listaDeConversas(*estado).conversations.size() == 1;
  }));
  auto conversas = [&] {
    auto l = linhas(b);
    return std::count_if(l.begin(), l.end(), [](const std::string& s) { return s.starts_with("conversa:"); });
  };
  ASSERT_TRUE(teste::esperarAte([&] { return conversas() == 1; }));

  gtk_button_clicked(GTK_BUTTON(w("alternar-busca")));
  EXPECT_FALSE(visivel("busca-da-lateral"));
  ASSERT_TRUE(teste::esperarAte(
      [&] { return listaDeConversas(*estado).busca.empty() && listaDeConversas(*estado).conversations.size() == 2; }));
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(w("busca-da-lateral"))), "");
}

TEST_F(Lateral, IconOnlyControlsHaveTooltipsAndAccessibleNames) {
  conversa("um", t0, "Trabalho");
  base::rodar(listaDeConversas(*estado).refreshConversations());
  OpcoesDaLateral o;
  o.aoOcultar = [] {};
  montar(std::move(o));
  for (const char* nome : {"alternar-busca", "organizar-conversas", "ocultar-conversas", "menu-da-pasta",
                           "nova-conversa-na-pasta", "mais-da-conversa"}) {
    GtkWidget* x = w(nome);
    ASSERT_NE(x, nullptr) << nome;
    gchar* dica = gtk_widget_get_tooltip_text(x);
    EXPECT_TRUE(dica && *dica) << nome;
    EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(x)), dica) << nome;
    g_free(dica);
  }
}

} // namespace

namespace {

// Of a long list only the rows near the viewport exist as widgets, whichever
// way it is scrolled.
TEST_F(Lateral, ALongListKeepsOnlyTheRowsNearTheViewport) {
  BarraLateral* b = montarComConversas(3000);
  GtkAdjustment* adj = rolagemDe(b);
  // Rows shown, and all rows with the hidden spares.
  auto vivas = [&](bool comAsReservas = false) {
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(b->lista()));
    std::size_t n = 0;
    for (GList* l = filhos; l; l = l->next) n += comAsReservas || gtk_widget_get_visible(GTK_WIDGET(l->data));
    g_list_free(filhos);
    return n;
  };
  for (int passo = 0; passo < 400 && b->linhasFeitas() < b->linhasNoEstado(); ++passo)
    rolar(b, gtk_adjustment_get_upper(adj) - gtk_adjustment_get_page_size(adj));
  ASSERT_EQ(b->linhasFeitas(), 3000u);
  EXPECT_GT(b->primeiraFeita(), 0u);
  EXPECT_LE(vivas(), BarraLateral::kMaxFeitas + BarraLateral::kLote);
  EXPECT_LE(vivas(true), BarraLateral::kMaxFeitas + BarraLateral::kLote + BarraLateral::kMaxReserva);
  EXPECT_NE(BarraLateral::linhaNaLista(b->lista(), "conversa:id-2999"), nullptr);

  for (int passo = 0; passo < 400 && b->primeiraFeita() > 0; ++passo) rolar(b, 0);
  EXPECT_EQ(b->primeiraFeita(), 0u);
  EXPECT_NE(BarraLateral::linhaNaLista(b->lista(), "conversa:id-0"), nullptr);
  EXPECT_LE(vivas(), BarraLateral::kMaxFeitas + 2 * BarraLateral::kLote);
  EXPECT_LE(vivas(true), BarraLateral::kMaxFeitas + 2 * BarraLateral::kLote + BarraLateral::kMaxReserva);
}

// Rows dropped above the viewport leave their height as a space over the
// first row in place, inside the list: the rows still in place stay where they
// were, so nothing jumps and a frame of the scroll lays out only the rows it
// makes. Back at the top the space goes.
TEST_F(Lateral, RowsDroppedAboveLeaveTheRowsInPlaceWhereTheyWere) {
  BarraLateral* b = montarComConversas(1500);
  auto* lista = GTK_LIST_BOX(b->lista());
  GtkAdjustment* adj = rolagemDe(b);
  auto cabecalhos = [&] {
    std::vector<int> com;
    for (int k = 0; GtkListBoxRow* r = gtk_list_box_get_row_at_index(lista, k); ++k)
      if (gtk_list_box_row_get_header(r)) com.push_back(k);
    return com;
  };
  for (int passo = 0; passo < 100 && b->primeiraFeita() == 0; ++passo)
    rolar(b, gtk_adjustment_get_value(adj) + gtk_adjustment_get_page_size(adj));
  ASSERT_GT(b->primeiraFeita(), 0u);
  EXPECT_EQ(cabecalhos(), std::vector<int>{0});

  // The last row made, once laid out, through the next drops.
  teste::girar(60ms);
  GtkWidget* linha =
      GTK_WIDGET(gtk_list_box_get_row_at_index(lista, static_cast<int>(b->linhasFeitas() - b->primeiraFeita() - 1)));
  ASSERT_NE(linha, nullptr);
  GtkAllocation antes{};
  gtk_widget_get_allocation(linha, &antes);
  const std::string chave = BarraLateral::chaveNaLista(linha);
  const std::size_t primeira = b->primeiraFeita();
  for (int passo = 0; passo < 40 && b->primeiraFeita() == primeira; ++passo)
    rolar(b, gtk_adjustment_get_value(adj) + gtk_adjustment_get_page_size(adj) / 2);
  ASSERT_GT(b->primeiraFeita(), primeira);
  ASSERT_EQ(BarraLateral::linhaNaLista(b->lista(), chave), linha);
  teste::girar(60ms);
  GtkAllocation depois{};
  gtk_widget_get_allocation(linha, &depois);
  EXPECT_EQ(depois.y, antes.y);
  EXPECT_EQ(depois.height, antes.height);
  EXPECT_EQ(cabecalhos(), std::vector<int>{0});

  for (int passo = 0; passo < 200 && b->primeiraFeita() > 0; ++passo) rolar(b, 0);
  ASSERT_EQ(b->primeiraFeita(), 0u);
  EXPECT_TRUE(cabecalhos().empty());
}

// A new list while the person is scrolled down (a new conversation at the
// top, say) keeps their place: the row at the top of the view stays there,
// before rows are trimmed above and after.
TEST_F(Lateral, ANewListKeepsTheRowAtTheTopOfTheView) {
  struct Caso {
    int conversas;
    bool aparadas; // scrolled until rows above are trimmed
  };
  for (const Caso caso : {Caso{300, false}, Caso{1500, true}}) {
    SCOPED_TRACE(caso.conversas);
    BarraLateral* b = montarComConversas(caso.conversas);
    GtkAdjustment* adj = rolagemDe(b);
    ASSERT_TRUE(teste::esperarAte([&] { return b->emDia(); }));
    rolar(b, gtk_adjustment_get_page_size(adj) * 1.5);
    for (int passo = 0; caso.aparadas && passo < 100 && b->primeiraFeita() == 0; ++passo)
      rolar(b, gtk_adjustment_get_value(adj) + gtk_adjustment_get_page_size(adj));
    ASSERT_EQ(b->primeiraFeita() > 0, caso.aparadas);
    teste::girar(60ms);
    // The row at the top of the view, and how far below the view's top it starts.
    auto noTopo = [&]() -> std::pair<std::string, int> {
      const double valor = gtk_adjustment_get_value(adj);
      for (int k = 0; GtkListBoxRow* r = gtk_list_box_get_row_at_index(GTK_LIST_BOX(b->lista()), k); ++k) {
        GtkAllocation a;
        gtk_widget_get_allocation(GTK_WIDGET(r), &a);
        if (gtk_widget_get_visible(GTK_WIDGET(r)) && a.y + a.height > valor)
          return {BarraLateral::chaveNaLista(GTK_WIDGET(r)), static_cast<int>(a.y - valor)};
      }
      return {};
    };
    const auto antes = noTopo();
    ASSERT_TRUE(antes.first.starts_with("conversa:id-"));
    ASSERT_GT(gtk_adjustment_get_value(adj), gtk_adjustment_get_page_size(adj));

    auto& lista = listaDeConversas(*estado).linhasDaLista;
    lista.insert(lista.begin(), LinhaDeConversa{Conversation("nova", "", "", "", "Nova", 1, 1)});
    nucleo(*estado).notifyListeners();
    teste::girar(60ms);
    ASSERT_TRUE(teste::esperarAte([&] { return b->emDia(); }));
    const auto depois = noTopo();
    EXPECT_EQ(depois.first, antes.first);
    EXPECT_NEAR(depois.second, antes.second, 1);
    EXPECT_EQ(b->linhasNoEstado(), static_cast<std::size_t>(caso.conversas) + 1);

    // Above it, the new list: the new conversation first.
    for (int passo = 0; passo < 400 && (b->primeiraFeita() > 0 || gtk_adjustment_get_value(adj) > 0); ++passo)
      rolar(b, 0);
    EXPECT_EQ(linhas(b).front(), "conversa:nova");
    EXPECT_EQ(linhas(b).at(1), "conversa:id-0");
    gtk_widget_destroy(gtk_bin_get_child(GTK_BIN(janela)));
    teste::girar(20ms);
  }
}

// A new list (a search, the whole page landing) draws its conversations over
// the rows of those that left: every row shows and carries its own
// conversation, and one still listed keeps its own row.
TEST_F(Lateral, RowsDrawnAgainForOtherConversationsShowAndCarryThem) {
  auto lista = [](const std::string& prefixo, int n, int fixadaEm = -1) {
    std::vector<Conversation> r;
    for (int i = 0; i < n; ++i) {
      r.emplace_back(prefixo + std::to_string(i), "", "", "", "Titulo " + prefixo + std::to_string(i), i, i);
      r.back().pinned = i == fixadaEm;
    }
    return r;
  };
  auto mostrar = [&](const std::vector<Conversation>& cs) {
    std::vector<LinhaDaLista> l;
    for (const auto& c : cs) l.emplace_back(LinhaDeConversa{c});
    listaDeConversas(*estado).linhasDaLista = std::move(l);
    nucleo(*estado).notifyListeners();
    teste::girar(30ms);
  };
  BarraLateral* b = montar();
  const auto antes = lista("a", 20);
  mostrar(antes);
  GtkWidget* mantida = BarraLateral::linhaNaLista(b->lista(), "conversa:a3");
  ASSERT_NE(mantida, nullptr);

  // Two of the old ones stay, one of them moved; a pinned one draws its pin.
  auto depois = lista("b", 20, 4);
  depois[1] = antes[3];
  depois[7] = antes[9];
  for (const auto& cs : {depois, antes}) {
    mostrar(cs);
    ASSERT_EQ(b->linhasFeitas(), cs.size());
    for (std::size_t i = 0; i < cs.size(); ++i) {
      SCOPED_TRACE(i);
      GtkWidget* linha = GTK_WIDGET(gtk_list_box_get_row_at_index(GTK_LIST_BOX(b->lista()), static_cast<int>(i)));
      ASSERT_NE(linha, nullptr);
      EXPECT_EQ(BarraLateral::chaveNaLista(linha), "conversa:" + cs[i].id());
      EXPECT_EQ(teste::textoDe(teste::achar(linha, "titulo-da-conversa")), cs[i].title);
      GtkWidget* alca = teste::achar(linha, "alca-da-conversa");
      ASSERT_NE(alca, nullptr);
      EXPECT_STREQ(static_cast<const char*>(g_object_get_data(G_OBJECT(alca), "zerezi-id")), cs[i].id().c_str());
      EXPECT_EQ(teste::achar(linha, "fixada") != nullptr, cs[i].pinned);
    }
    EXPECT_EQ(BarraLateral::linhaNaLista(b->lista(), "conversa:a3"), mantida);
    // Nothing shows after the last: the rows left over wait hidden.
    for (int k = static_cast<int>(cs.size()); GtkListBoxRow* r = gtk_list_box_get_row_at_index(GTK_LIST_BOX(b->lista()), k); ++k)
      EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(r))) << gtk_widget_get_name(GTK_WIDGET(r));
  }
}

// A grouped list drawn over another: folder headers and conversations trade
// places and kinds, and each row still stands where its model row is, with
// its own title; a folder still listed keeps its header row.
TEST_F(Lateral, AGroupedListDrawnOverAnotherPutsEachRowInItsPlace) {
  auto c = [](const std::string& id, const std::string& pasta) {
    Conversation r(id, "", "", "", "Titulo " + id, 1, 1);
    r.projeto = pasta;
    return LinhaDaLista{LinhaDeConversa{r}};
  };
  auto g = [](const std::string& pasta, int n) { return LinhaDaLista{CabecalhoDeGrupo{"p:" + pasta, n, false}}; };
  const std::vector<std::vector<LinhaDaLista>> listas = {
      {g("A", 2), c("a0", "A"), c("a1", "A"), g("B", 1), c("b0", "B")},
      {g("C", 1), c("c0", "C"), g("A", 1), c("a1", "A"), g("D", 3), c("d0", "D"), c("d1", "D"), c("d2", "D")},
      {c("d1", "D"), g("B", 1), c("b0", "B"), g("A", 2), c("a0", "A"), c("a1", "A")},
  };
  listaDeConversas(*estado).agrupamento = Agrupamento::projeto;
  BarraLateral* b = montar();
  GtkWidget* cabecalhoDeA = nullptr;
  // The header of a folder that leaves is drawn again, widgets and all, for
  // one that comes.
  GtkWidget* conteudoDeB = nullptr;
  std::vector<GtkWidget*> conteudosDosCabecalhos;
  for (const auto& linhas : listas) {
    conteudosDosCabecalhos.clear();
    listaDeConversas(*estado).linhasDaLista = linhas;
    nucleo(*estado).notifyListeners();
    teste::girar(30ms);
    ASSERT_TRUE(teste::esperarAte([&] { return b->emDia(); }));
    const auto& itens = b->modelo().linhasParaMostrar();
    ASSERT_EQ(b->linhasFeitas(), itens.size());
    for (std::size_t i = 0; i < itens.size(); ++i) {
      SCOPED_TRACE(i);
      GtkWidget* linha = GTK_WIDGET(gtk_list_box_get_row_at_index(GTK_LIST_BOX(b->lista()), static_cast<int>(i)));
      ASSERT_NE(linha, nullptr);
      EXPECT_TRUE(gtk_widget_get_visible(linha));
      const bool conversa = std::holds_alternative<LinhaDeConversa>(itens[i]);
      // A row drawn again as another kind takes that kind's settings.
      EXPECT_EQ(gtk_list_box_row_get_selectable(GTK_LIST_BOX_ROW(linha)), conversa);
      GtkStyleContext* estilo = gtk_widget_get_style_context(linha);
      EXPECT_EQ(gtk_style_context_has_class(estilo, "linha-de-conversa"), conversa);
      EXPECT_EQ(gtk_style_context_has_class(estilo, "cabecalho-de-grupo"), !conversa);
      if (const auto* l = std::get_if<LinhaDeConversa>(&itens[i])) {
        EXPECT_EQ(BarraLateral::chaveNaLista(linha), "conversa:" + l->conversa.id());
        EXPECT_EQ(teste::textoDe(teste::achar(linha, "titulo-da-conversa")), l->conversa.title);
      } else if (const auto* h = std::get_if<CabecalhoDeGrupo>(&itens[i])) {
        EXPECT_EQ(BarraLateral::chaveNaLista(linha), "grupo:" + h->chave);
        EXPECT_EQ(teste::textoDe(teste::achar(linha, "titulo-do-grupo")), h->chave.substr(2));
        EXPECT_EQ(teste::textoDe(teste::achar(linha, "quantidade-do-grupo")), std::to_string(h->quantidade));
        // What its buttons, menu and drops act on.
        GtkWidget* conteudo = teste::achar(linha, "cabecalho-do-grupo");
        ASSERT_NE(conteudo, nullptr);
        EXPECT_STREQ(static_cast<const char*>(g_object_get_data(G_OBJECT(conteudo), "zerezi-pasta")),
                     h->chave.substr(2).c_str());
        conteudosDosCabecalhos.push_back(conteudo);
        if (h->chave == "p:B" && &linhas == &listas[0]) {
          conteudoDeB = conteudo;
          g_object_add_weak_pointer(G_OBJECT(conteudo), reinterpret_cast<gpointer*>(&conteudoDeB));
        }
        if (h->chave == "p:A") {
          if (cabecalhoDeA) {
            EXPECT_EQ(linha, cabecalhoDeA);
          }
          cabecalhoDeA = linha;
        }
      }
    }
    // Nothing shows after the last: the rows left over wait hidden.
    for (int k = static_cast<int>(itens.size()); GtkListBoxRow* r = gtk_list_box_get_row_at_index(GTK_LIST_BOX(b->lista()), k); ++k)
      EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(r))) << gtk_widget_get_name(GTK_WIDGET(r));
    if (&linhas == &listas[1]) {
      ASSERT_NE(conteudoDeB, nullptr) << "made again";
      EXPECT_TRUE(std::find(conteudosDosCabecalhos.begin(), conteudosDosCabecalhos.end(), conteudoDeB) !=
                  conteudosDosCabecalhos.end());
      g_object_remove_weak_pointer(G_OBJECT(conteudoDeB), reinterpret_cast<gpointer*>(&conteudoDeB));
    }
  }
}

TEST_F(Lateral, TheFolderCardShowsItsFiguresAndClosesWithoutHarm) {
  conversa("um", t0, "Trabalho");
  conversa("dois", t0 + 1000, "Trabalho");
  base::rodar(listaDeConversas(*estado).refreshConversations());
  GtkWidget* botao = gtk_button_new_with_label("Trabalho");
  gtk_container_add(GTK_CONTAINER(janela), botao);
  gtk_widget_show_all(janela);
  teste::girar(20ms);

  bool terminou = false;
  auto abrir = [&]() -> base::Tarefa<void> {
    auto ficha = fichaDaPasta(botao, *estado, "Trabalho", 2);
    co_await std::move(ficha);
    terminou = true;
  };
  base::disparar(abrir(), "ficha da pasta");
  ASSERT_TRUE(teste::esperarAte([&] { return w("ficha-da-pasta") != nullptr; }));
  EXPECT_EQ(teste::textoDe(w("ficha-titulo")), "Trabalho");
  EXPECT_FALSE(terminou);

  // Closing it ends the wait once, with everything it held released.
  GtkWidget* pop = gtk_widget_get_ancestor(w("ficha-da-pasta"), GTK_TYPE_POPOVER);
  ASSERT_NE(pop, nullptr);
  gtk_popover_popdown(GTK_POPOVER(pop));
  EXPECT_TRUE(teste::esperarAte([&] { return terminou; }));
}

// Coroutine with parameters: the frame keeps its own copies.
base::Tarefa<void> abrirFichaDaPastaAte(GtkWidget* botao, AppState* estado, std::string nome, bool* terminou) {
  co_await fichaDaPasta(botao, *estado, std::move(nome), 1);
  *terminou = true;
}

TEST_F(Lateral, TheFolderCardFillsInTheMetricsOfAReachableFolderOnly) {
  gchar* r = g_dir_make_tmp("ficha-XXXXXX", nullptr);
  const std::string raiz = r;
  g_free(r);
  g_file_set_contents((raiz + "/a.txt").c_str(), std::string(512, 'a').c_str(), 512, nullptr);
  g_mkdir((raiz + "/src").c_str(), 0700);
  g_file_set_contents((raiz + "/src/b.txt").c_str(), std::string(512, 'b').c_str(), 512, nullptr);
  Projeto aqui;
  aqui.nome = "Trabalho";
  aqui.caminho = raiz;
  aqui.dono = Projetos::esteAparelho();
  Projeto rede;
  rede.nome = "Fotos";
  rede.onde = OndeMora::rede;
  rede.caminho = "/home/ana/fotos";
  rede.dono = "note-da-ana";
  Projetos::instance().recentes = {aqui, rede};
  conversa("um", t0, "Trabalho");
  base::rodar(listaDeConversas(*estado).refreshConversations());
  GtkWidget* botao = gtk_button_new_with_label("Trabalho");
  gtk_container_add(GTK_CONTAINER(janela), botao);
  gtk_widget_show_all(janela);
  teste::girar(20ms);

  auto fechar = [&] {
    GtkWidget* pop = gtk_widget_get_ancestor(w("ficha-da-pasta"), GTK_TYPE_POPOVER);
    ASSERT_NE(pop, nullptr);
    gtk_popover_popdown(GTK_POPOVER(pop));
  };
  bool terminou = false;
  base::disparar(abrirFichaDaPastaAte(botao, estado.get(), "Trabalho", &terminou), "ficha com métricas");
  ASSERT_TRUE(teste::esperarAte([&] { return w("ficha-Arquivos") != nullptr; }));
  EXPECT_EQ(teste::textoDe(w("ficha-Arquivos")), "2");
  EXPECT_EQ(teste::textoDe(w("ficha-Tamanho")), "1.0 KB");
  EXPECT_NE(w("ficha-Espaço livre"), nullptr);
  EXPECT_EQ(w("ficha-Mudanças no git"), nullptr) << "not a git work tree";
  EXPECT_EQ(w("ficha-sem-metricas"), nullptr);
  fechar();
  ASSERT_TRUE(teste::esperarAte([&] { return terminou; }));

  // A LAN folder without its access key cannot be asked: unavailable.
  terminou = false;
  base::disparar(abrirFichaDaPastaAte(botao, estado.get(), "Fotos", &terminou), "ficha sem métricas");
  ASSERT_TRUE(teste::esperarAte([&] { return w("ficha-sem-metricas") != nullptr; }));
  EXPECT_EQ(w("ficha-Arquivos"), nullptr);
  fechar();
  ASSERT_TRUE(teste::esperarAte([&] { return terminou; }));
  g_remove((raiz + "/src/b.txt").c_str());
  g_rmdir((raiz + "/src").c_str());
  g_remove((raiz + "/a.txt").c_str());
  g_rmdir(raiz.c_str());
}

} // namespace

// The list's work status reaches the rows and the folder header: an unseen
// failure names itself to screen readers, and the folder that holds it still
// tells how many of its conversations run.
TEST_F(Lateral, RowsAndFoldersShowTheirWorkStatus) {
  auto falhou = conversa("falhou", t0 + 10, "Trabalho");
  auto roda = conversa("roda", t0 + 20, "Trabalho");
  auto solta = conversa("solta", t0 + 30);
  base::rodar(listaDeConversas(*estado).refreshConversations());
  base::Ouvivel fonte;
  std::map<std::string, TrabalhoNaLista> trabalho = {{falhou.id(), TrabalhoNaLista::falhou},
                                                     {roda.id(), TrabalhoNaLista::rodando},
                                                     {solta.id(), TrabalhoNaLista::rodando}};
  auto& status = StatusDasConversas::instance();
  status.vigiar({&fonte}, [] { return std::optional<std::string>(); }, [&] { return trabalho; });
  BarraLateral* b = montar();
  auto linha = [&](const Conversation& c) { return BarraLateral::linhaNaLista(b->lista(), "conversa:" + c.id()); };
  ASSERT_TRUE(teste::esperarAte([&] { return linha(falhou) && teste::achar(linha(falhou), "marca-falhou"); }));
  GtkWidget* marca = teste::achar(linha(falhou), "marca-falhou");
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(marca)), "Falhou");
  EXPECT_TRUE(GTK_IS_SPINNER(teste::achar(linha(roda), "marca-rodando")));
  GtkWidget* cab = BarraLateral::linhaNaLista(b->lista(), "grupo:p:Trabalho");
  ASSERT_NE(teste::achar(cab, "status-da-pasta-falhou"), nullptr);
  GtkWidget* giro = teste::achar(cab, "girando-na-pasta");
  ASSERT_NE(giro, nullptr);
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(giro)), "1 rodando");

  // Once the work ends the conversation shows it finished until it is opened.
  trabalho.erase(roda.id());
  fonte.notifyListeners();
  EXPECT_TRUE(teste::esperarAte([&] { return linha(roda) && teste::achar(linha(roda), "marca-concluido"); }));
  // The tracker lives for the process: the next test starts from nothing.
  status.pararDeVigiar();
  status.observar({}, "", {});
  status.concluidasNaoVistas.clear();
  status.estados.clear();
  status.trabalho.clear();
}
