// The staff hub on screen against the fake account service: its counters,
// a failing request, signed out, the "atualizado" tag, the shortcut grid's
// columns, its shortcuts and the list the menus are built from.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "sync/zu_registros.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_hub_page/admin_hub_page.hpp"
#include "ui/admin_hub_page/atalhos_de_administracao.hpp"
#include "ui/admin_hub_page/vistas_do_hub.hpp"
#include "ui/admin_ui/pecas_admin.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"
#include "ui/trilho/menus_da_conta.hpp"
#include "app/trilho/menus_da_conta.hpp"

namespace teste_admin_hub_page {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr const char* kEquipe = "chave-da-equipe";

// The four staff routes the hub reads, answered only to staff keys.
struct RotasDoHub {
  explicit RotasDoHub(fakes::ServicoDeConta& servico) {
    for (const char* rota : {"/zu/admin/users", "/zu/admin/faturas", "/zu/admin/relatos", "/zu/admin/atividade"})
      servico.responder("GET", rota, [this, rota = std::string(rota)](const fakes::PedidoAoServico& p) {
        const auto auth = p.cabecalho("Authorization");
        if (!auth || *auth != std::string("Bearer ") + kEquipe)
          return fakes::RespostaDoServico{403, R"({"error":{"message":"Acesso restrito à equipe."}})"};
        return respostas.at(rota);
      });
  }
  std::map<std::string, fakes::RespostaDoServico> respostas = {
      {"/zu/admin/users", {200, R"({"data":[{"id":1},{"id":2},{"id":3}]})"}},
      {"/zu/admin/faturas", {200, R"({"data":[{"status":"pending"},{"status":"waiting"},{"status":"paid"}]})"}},
      {"/zu/admin/relatos", {200, R"({"relatos":[{"natureza":"ideia"},{"natureza":"defeito"}]})"}},
      {"/zu/admin/atividade", {200, R"({"resumo":{"usuarios_online":0}})"}},
  };
};

class AdminHub : public teste::EstadoTeste {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

  void SetUp() override {
    teste::EstadoTeste::SetUp();
    zerezi::Idioma::aplicar("pt");
    zerezi::ContextoDaContaApi::definirLeitor([this] { return contaDoEstado(); });
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 1100, 900);
    pilha = std::make_unique<zerezi::PilhaDePaginas>();
    gtk_container_add(GTK_CONTAINER(janela), pilha->widget());
    zerezi::Navegador::definirRaiz(pilha.get());
    gtk_widget_show_all(janela);
    entrarComo("ana", "Ana", "ana@exemplo.com");
  }

  void TearDown() override {
    zerezi::Navegador::definirRaiz(nullptr);
    pilha.reset();
    gtk_widget_destroy(janela);
    teste::esvaziar();
    zerezi::ContextoDaContaApi::definirLeitor({});
    teste::EstadoTeste::TearDown();
  }

  // Opens the hub (signed in with `chave` unless none) and waits for its load.
  void abrir(const char* chave = kEquipe) {
    if (chave) adicionarProvedorDaConta(servico.endereco(), chave);
    hub = zerezi::AdminHubPage(*estado);
    pilha->empilhar(hub);
    ASSERT_TRUE(carregou());
  }
  bool carregou() {
    return teste::esperarAte([&] {
      return w("admin-hub-carregando") == nullptr && gtk_widget_get_sensitive(w("admin-hub-atualizar"));
    });
  }
  // Clicks `botao` and waits for the load it starts to end.
  void recarregarPor(const char* botao) {
    const int antes = pedidosA("/zu/admin/users");
    ASSERT_NE(w(botao), nullptr) << botao;
    gtk_button_clicked(GTK_BUTTON(w(botao)));
    ASSERT_TRUE(teste::esperarAte([&] { return pedidosA("/zu/admin/users") > antes; }));
    ASSERT_TRUE(carregou());
  }
  void atualizar() { recarregarPor("admin-hub-atualizar"); }

  GtkWidget* w(const std::string& nome) const { return hub ? teste::achar(hub, nome) : nullptr; }
  std::string texto(const std::string& nome) const { return teste::textoDe(w(nome)); }

  // Each counter card's "value label" text, in order.
  std::vector<std::string> cartoes() const {
    std::vector<std::string> r;
    GtkWidget* grade = w("admin-hub-contadores");
    for (int i = 0; grade; ++i) {
      GtkWidget* c = teste::achar(grade, "admin-metric-" + std::to_string(i));
      if (!c) break;
      std::string linha;
      for (GtkWidget* l : teste::todos(c, [](GtkWidget* x) { return GTK_IS_LABEL(x); }))
        linha += (linha.empty() ? "" : "|") + teste::textoDe(l);
      r.push_back(linha);
    }
    return r;
  }

  int pedidosA(const std::string& rota) const {
    int n = 0;
    for (const auto& p : servico.pedidos()) n += p.caminho == rota;
    return n;
  }

  fakes::ServicoDeConta servico;
  RotasDoHub rotas{servico};
  GtkWidget* janela = nullptr;
  GtkWidget* hub = nullptr;
  std::unique_ptr<zerezi::PilhaDePaginas> pilha;
};

TEST_F(AdminHub, TheFourCountersComeFromOneLoadOfTheFourRoutes) {
  abrir();
  EXPECT_EQ(cartoes(), (std::vector<std::string>{"contas recentes|60 mais ativas|3",
                                                 "usuários online|últimos 90 segundos|0",
                                                 "cobranças pendentes|aguardando confirmação|2",
                                                 "relatos aguardando|esperando seu aval|1"}));
  for (const char* rota : {"/zu/admin/users", "/zu/admin/faturas", "/zu/admin/relatos", "/zu/admin/atividade"})
    EXPECT_EQ(pedidosA(rota), 1) << rota;
  // The reports asked for are this app's and the automatic ones; activity over 30 days.
  for (const auto& p : servico.pedidos()) {
    if (p.caminho == "/zu/admin/relatos") {
      EXPECT_EQ(fakes::camposDaConsulta(p.consulta)["origem"], "chat-zerezi-ia,app-automatico");
    }
    if (p.caminho == "/zu/admin/atividade") {
      EXPECT_EQ(fakes::camposDaConsulta(p.consulta)["dias"], "30");
    }
  }
  EXPECT_EQ(w("admin-erro"), nullptr);
  EXPECT_NE(texto("admin-status-tag-texto").find("atualizado "), std::string::npos);
  teste::fotografar(janela, "ZEREZI_FOTOS", "admin-hub.png");
}

TEST_F(AdminHub, OneFailingOrMisshapenAnswerFailsTheLoadAndHidesTheCounters) {
  struct Caso {
    const char* rota;
    fakes::RespostaDoServico resposta;
    const char* erro;
  };
  const Caso casos[] = {
      {"/zu/admin/faturas", {500, R"({"error":{"message":"Cobranças fora do ar."}})"}, "Cobranças fora do ar."},
      {"/zu/admin/atividade", {503, R"({"error":{"message":"Atividade indisponível."}})"}, "Atividade indisponível."},
      {"/zu/admin/users", {200, R"({"data":{"id":1}})"}, "O serviço respondeu num formato inesperado."},
      {"/zu/admin/relatos", {200, R"({"relatos":"muitos"})"}, "O serviço respondeu num formato inesperado."},
  };
  abrir();
  const std::string bom = texto("admin-status-tag-texto");
  for (const Caso& c : casos) {
    const auto antes = rotas.respostas[c.rota];
    rotas.respostas[c.rota] = c.resposta;
    atualizar();
    EXPECT_EQ(w("admin-hub-contadores"), nullptr) << c.rota;
    EXPECT_NE(texto("admin-erro-texto").find(c.erro), std::string::npos) << c.rota << ": " << texto("admin-erro-texto");
    // The tag keeps the time of the last good load.
    EXPECT_EQ(texto("admin-status-tag-texto"), bom) << c.rota;
    rotas.respostas[c.rota] = antes;
  }
  teste::fotografar(janela, "ZEREZI_FOTOS", "admin-hub-erro.png");
  // "Tentar novamente" loads again, and the counters come back.
  recarregarPor("admin-erro-tentar");
  EXPECT_EQ(w("admin-erro"), nullptr);
  EXPECT_EQ(cartoes().size(), 4u);
}

TEST_F(AdminHub, WhileLoadingABarStandsForTheCountersAndRefreshIsDisabled) {
  abrir();
  servico.reterRespostas("GET", "/zu/admin/faturas");
  gtk_button_clicked(GTK_BUTTON(w("admin-hub-atualizar")));
  ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }));
  EXPECT_NE(w("admin-hub-carregando"), nullptr);
  EXPECT_EQ(w("admin-hub-contadores"), nullptr);
  EXPECT_FALSE(gtk_widget_get_sensitive(w("admin-hub-atualizar")));
  // The other three have answered; nothing is shown until the fourth has.
  teste::esvaziar();
  EXPECT_EQ(w("admin-hub-contadores"), nullptr);
  servico.soltarRespostas();
  ASSERT_TRUE(carregou());
  EXPECT_EQ(cartoes().size(), 4u);
}

TEST_F(AdminHub, F5AndCtrlRLoadAgainAPlainRDoesNot) {
  abrir();
  auto tecla = [&](guint valor, GdkModifierType mod) {
    GdkEvent* ev = gdk_event_new(GDK_KEY_PRESS);
    ev->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(janela)));
    ev->key.keyval = valor;
    ev->key.state = mod;
    gboolean tratado = FALSE;
    // As a key pressed in any of its controls reaches the page.
    g_signal_emit_by_name(hub, "key-press-event", ev, &tratado);
    gdk_event_free(ev);
    teste::esvaziar();
    EXPECT_TRUE(carregou());
  };
  const std::tuple<guint, GdkModifierType, int> casos[] = {
      {GDK_KEY_F5, GdkModifierType(0), 1}, {GDK_KEY_r, GDK_CONTROL_MASK, 1}, {GDK_KEY_r, GdkModifierType(0), 0}};
  for (const auto& [valor, mod, mais] : casos) {
    const int antes = pedidosA("/zu/admin/users");
    tecla(valor, mod);
    EXPECT_TRUE(teste::esperarAte([&] { return pedidosA("/zu/admin/users") == antes + mais; })) << valor << " " << mod;
    ASSERT_TRUE(carregou());
    EXPECT_EQ(pedidosA("/zu/admin/users"), antes + mais) << valor << " " << mod;
  }
}

TEST_F(AdminHub, TheServicesRefusalOfAnAccountThatIsNotStaffIsTheError) {
  abrir("chave-comum");
  EXPECT_NE(texto("admin-erro-texto").find("Acesso restrito à equipe."), std::string::npos) << texto("admin-erro-texto");
  EXPECT_EQ(w("admin-hub-contadores"), nullptr);
  EXPECT_EQ(w("admin-hub-atualizado"), nullptr) << "no load has succeeded";
}

TEST_F(AdminHub, AnswersForAnAccountNoLongerSignedInAreNeverShownAndTheHubAsksAgain) {
  adicionarProvedorDaConta(servico.endereco(), kEquipe);
  servico.reterRespostas("GET", "/zu/admin/atividade");
  hub = zerezi::AdminHubPage(*estado);
  pilha->empilhar(hub);
  ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }));
  entrarComo("bia", "Bia", "bia@exemplo.com");
  rotas.respostas["/zu/admin/users"] = {200, R"({"data":[{"id":9}]})"};
  servico.soltarRespostas();
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosA("/zu/admin/users") == 2; })) << "asked again";
  ASSERT_TRUE(carregou());
  ASSERT_FALSE(cartoes().empty());
  EXPECT_EQ(cartoes().front(), "contas recentes|60 mais ativas|1");
}

TEST_F(AdminHub, SignedOutTheBandAsksToSignInAndTheShortcutsStillOpenTheirPages) {
  abrir(nullptr);
  EXPECT_EQ(texto("admin-erro-texto"), "Entre na sua conta Zerezi.");
  EXPECT_EQ(w("admin-hub-contadores"), nullptr);
  EXPECT_EQ(w("admin-hub-atualizado"), nullptr);
  EXPECT_TRUE(servico.pedidos().empty());
  // Each group's shortcuts, in order, each pushing its page.
  const std::pair<const char*, const char*> abre[] = {
      {"admin-atalho-Servidores MCP", "painel-admin"},
      {"admin-atalho-Analytics", "analytics"},
      {"admin-atalho-Relatos", "relatos-admin"},
  };
  for (const auto& [atalho, pagina] : abre) {
    GtkWidget* b = w(atalho);
    ASSERT_NE(b, nullptr) << atalho;
    gtk_button_clicked(GTK_BUTTON(b));
    teste::esvaziar();
    EXPECT_STREQ(gtk_widget_get_name(pilha->paginaAtual()), pagina) << atalho;
    pilha->desempilhar();
    teste::esvaziar();
  }
  // The panel opened from the hub is titled with the shortcut's translation.
  zerezi::Idioma::aplicar("en");
  pilha->desempilhar();
  hub = zerezi::AdminHubPage(*estado);
  pilha->empilhar(hub);
  ASSERT_TRUE(carregou());
  ASSERT_NE(w("admin-atalho-Agent fleet"), nullptr);
  gtk_button_clicked(GTK_BUTTON(w("admin-atalho-Agent fleet")));
  teste::esvaziar();
  EXPECT_EQ(teste::textoDe(teste::achar(pilha->paginaAtual(), "painel-admin-titulo")), "Agent fleet");
  zerezi::Idioma::aplicar("pt");
}

TEST_F(AdminHub, TheGroupsListTheirShortcutsInOrderAndTheCountersOpenTheirPages) {
  abrir();
  auto titulos = [&](const char* grupo) {
    std::vector<std::string> r;
    for (GtkWidget* b : teste::todos(w(grupo), [](GtkWidget* x) {
           return std::string(gtk_widget_get_name(x)).rfind("admin-atalho-", 0) == 0 && GTK_IS_BUTTON(x);
         }))
      r.push_back(std::string(gtk_widget_get_name(b)).substr(13));
    return r;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(titulos("admin-hub-operacao"), (V{"Analytics", "Relatórios de uso", "Servidores MCP", "Frota de agentes",
                                              "Motores", "Regras e ferramentas", "Tarefas", "Custos da casa",
                                              "Runtime"}));
  EXPECT_EQ(titulos("admin-hub-gestao"),
            (V{"Contas", "Atividade ao vivo", "Cobranças", "Relatos", "Qualidade das respostas"}));
  // Every shortcut is named for screen readers.
  EXPECT_TRUE(teste::controlesMalNomeados(hub).empty());
  // The reports card opens the triage page on the navigator holding the hub.
  GtkWidget* relatos = teste::achar(w("admin-hub-contadores"), "admin-metric-3");
  ASSERT_NE(relatos, nullptr);
  gtk_button_clicked(GTK_BUTTON(relatos));
  teste::esvaziar();
  EXPECT_STREQ(gtk_widget_get_name(pilha->paginaAtual()), "relatos-admin");
}

TEST_F(AdminHub, TheShortcutGridHasOneColumnAt919AndTwoAt920) {
  GtkWidget* grade = zerezi::admin_hub::GradeAtalhos(
      {gtk_button_new_with_label("a"), gtk_button_new_with_label("b"), gtk_button_new_with_label("c")});
  // A window of its own whose width is the grid's.
  GtkWidget* outra = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(outra), grade);
  gtk_widget_show_all(outra);
  for (const auto& [largura, colunas] : {std::pair{919, 1}, std::pair{920, 2}, std::pair{919, 1}}) {
    gtk_window_resize(GTK_WINDOW(outra), largura, 400);
    EXPECT_TRUE(teste::esperarAte([&] {
      return gtk_widget_get_allocated_width(grade) == largura &&
             zerezi::admin_hub::colunasDaGradeNaTela(grade) == colunas;
    })) << largura << ": " << gtk_widget_get_allocated_width(grade);
  }
  gtk_widget_destroy(outra);
}

TEST_F(AdminHub, TheAdministrationListHasItsThirteenPagesInOrderAndIsNewOnEveryCall) {
  auto lista = zerezi::atalhosAdministracaoZerezi(*estado);
  std::vector<std::string> titulos;
  for (const auto& a : lista) titulos.push_back(a.titulo);
  EXPECT_EQ(titulos, (std::vector<std::string>{"Visão geral", "Analytics", "Gerenciamento de contas", "Cobranças",
                                               "Relatos", "Qualidade das respostas", "Servidores MCP",
                                               "Frota de agentes", "Motores", "Regras e ferramentas", "Tarefas",
                                               "Custos da casa", "Runtime"}));
  lista.erase(lista.begin(), lista.begin() + 5);
  EXPECT_EQ(zerezi::atalhosAdministracaoZerezi(*estado).size(), 13u) << "a caller's changes stay its own";
  // The panel pages are titled in the language of the moment the list was built.
  zerezi::Idioma::aplicar("en");
  auto emIngles = zerezi::atalhosAdministracaoZerezi(*estado);
  zerezi::Idioma::aplicar("pt");
  const std::map<std::string, std::string> paginas = {
      {"Visão geral", "admin-hub"}, {"Analytics", "analytics"}, {"Relatos", "relatos-admin"},
      {"Motores", "painel-admin"},  {"Runtime", "painel-admin"}, {"Custos da casa", "analytics"}};
  for (auto& a : emIngles) {
    if (!paginas.count(a.titulo)) continue;
    GtkWidget* p = a.pagina();
    ASSERT_NE(p, nullptr) << a.titulo;
    g_object_ref_sink(p);
    EXPECT_STREQ(gtk_widget_get_name(p), paginas.at(a.titulo).c_str()) << a.titulo;
    if (a.titulo == "Motores") {
      EXPECT_EQ(teste::textoDe(teste::achar(p, "painel-admin-titulo")), "Engines");
    }
    gtk_widget_destroy(p);
    g_object_unref(p);
  }
  teste::esvaziar();
}

// The rail's administration menu: the staff pages through start-up's hook,
// for staff alone; choosing one pushes it.
TEST_F(AdminHub, TheRailsAdministrationMenuOffersTheStaffPagesToStaffOnly) {
  auto& gancho = zerezi::paginasDoMenuAdmin();
  gancho = [](zerezi::AppState& s) {
    std::vector<zerezi::PaginaDoMenuAdmin> paginas;
    for (auto& a : zerezi::atalhosAdministracaoZerezi(s)) paginas.push_back({a.titulo, a.icone, std::move(a.pagina)});
    return paginas;
  };
  auto paginas = [&] {
    std::vector<std::string> r;
    for (const auto& e : zerezi::itensDoMenuAdminDe(*estado))
      if (e.valor.rfind("admin:", 0) == 0) r.push_back(e.valor.substr(6) + "=" + e.rotulo);
    return r;
  };
  EXPECT_TRUE(paginas().empty()) << "not staff";
  zerezi::sincronizacaoDaConta(*estado).conta->role = "admin";
  const auto oferecidas = paginas();
  ASSERT_EQ(oferecidas.size(), 13u);
  EXPECT_EQ(oferecidas.front(), "Visão geral=Visão geral");
  EXPECT_EQ(oferecidas[2], "Gerenciamento de contas=Gerenciamento de contas");
  EXPECT_EQ(oferecidas.back(), "Runtime=Runtime");

  GtkWidget* origem = gtk_label_new("trilho");
  pilha->empilhar(origem);
  zerezi::executarAcaoAdmin(*estado, origem, "admin:Motores");
  teste::esvaziar();
  EXPECT_STREQ(gtk_widget_get_name(pilha->paginaAtual()), "painel-admin");
  EXPECT_EQ(teste::textoDe(teste::achar(pilha->paginaAtual(), "painel-admin-titulo")), "Motores");
  // A page not in the list, or a person no longer staff, opens nothing.
  const auto quantas = pilha->quantidade();
  zerezi::executarAcaoAdmin(*estado, origem, "admin:Nada");
  zerezi::sincronizacaoDaConta(*estado).conta->role = "user";
  zerezi::executarAcaoAdmin(*estado, origem, "admin:Motores");
  teste::esvaziar();
  EXPECT_EQ(pilha->quantidade(), quantas);
  gancho = nullptr;
}

} // namespace
} // namespace teste_admin_hub_page
