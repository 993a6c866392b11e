// The "Meus servidores" section: its rows from the registry's states, the
// hub's filter and search, the switches and the store area with its cards.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <nlohmann/json.hpp>

#include "app/estado/familias/dados_da_conta.hpp"
#include "tests/ui/mcp_servidores/apoio.hpp"
#include "textos/idioma.hpp"

using namespace zerezi;
using namespace std::chrono_literals;

namespace {

struct SecaoDeServidoresMcp : teste::TelaDoMcp {};

TEST_F(SecaoDeServidoresMcp, EachRowTellsItsStateInItsColourAndTheAccountConnectorIsNeverListed) {
  auto& m = Mcp::instance();
  auto casa = servidor("Casa", Mcp::kSlugDaCasa);
  auto desligado = servidor("Desligado", "desligado");
  desligado.ligado = false;
  auto pronto = servidor("Pronto", "pronto");
  pronto.exclusivo = true;
  auto falho = servidor("Falho", "falho");
  auto indo = servidor("Indo", "indo");
  auto referencia = servidor("Referência", "referencia");
  referencia.referenciaLocal = true;
  referencia.url.clear();
  m.servidores = {casa, desligado, pronto, falho, indo, referencia};
  ferramentas("desligado", {{"a", ""}, {"b", ""}, {"c", ""}, {"d", ""}, {"e", ""}});
  ferramentas("pronto", {{"ler", "Lê"}, {"gravar", "Grava"}});
  ferramentas("falho", {{"x", ""}});
  m.estados = {{"pronto", EstadoMcp::pronto}, {"falho", EstadoMcp::erro}, {"indo", EstadoMcp::conectando},
               {"referencia", EstadoMcp::erro}};
  m.erros = {{"falho", "Exception: recusou a conexão"}};
  abrirSecao();

  EXPECT_EQ(linhas(), (std::vector<std::string>{"desligado", "pronto", "falho", "indo", "referencia"}));
  EXPECT_EQ(texto("mcp-servidores-contagem"), "5");
  const std::string f = t("ferramentas");
  struct Caso {
    const char* slug;
    std::string subtitulo;
  } casos[] = {
      {"desligado", std::string(t("Desligado")) + " · 5 " + f},
      // A ready server's status is its count already: shown once.
      {"pronto", std::string(t("Uso exclusivo")) + " · 2 " + f},
      {"falho", "recusou a conexão · 1 " + f},
      {"indo", t("Conectando…")},
      {"referencia", t("Incompatível neste aparelho · requer o computador onde foi instalado")},
  };
  for (const auto& c : casos) EXPECT_EQ(subtitulo(c.slug), c.subtitulo) << c.slug;

  // A reference to another computer's command cannot be switched here.
  EXPECT_FALSE(gtk_widget_is_sensitive(teste::achar(linha("referencia"), "mcp-servidor-ligado")));
  EXPECT_TRUE(gtk_widget_is_sensitive(teste::achar(linha("desligado"), "mcp-servidor-ligado")));
  EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(teste::achar(linha("desligado"), "mcp-servidor-ligado"))));
  EXPECT_TRUE(teste::controlesMalNomeados(secao).empty()) << testing::PrintToString(teste::controlesMalNomeados(secao));
}

TEST_F(SecaoDeServidoresMcp, TheFilterAndTheSearchChooseTheRows) {
  auto& m = Mcp::instance();
  auto remoto = servidor("Docs", "docs");
  auto comando = servidor("Arquivos", "arquivos");
  comando.url.clear();
  comando.comando = "mcp-server-filesystem /tmp";
  auto parado = servidor("Banco", "banco");
  parado.ligado = false;
  auto referencia = servidor("Longe", "longe");
  referencia.referenciaLocal = true;
  m.servidores = {remoto, comando, parado, referencia};
  ferramentas("banco", {{"consultar", "Roda uma CONSULTA no Postgres"}});
  const std::vector<ValorJson> habilidades = {
      nlohmann::ordered_json{{"nome", "Planilhas"}, {"descricao", "Exporta relatórios"}, {"mcp_servidor", "Docs"}}};
  abrirSecao({.habilidades = habilidades});

  struct Caso {
    const char* busca;
    const char* filtro;
    std::vector<std::string> linhas;
  } casos[] = {
      {"", "todos", {"docs", "arquivos", "banco", "longe"}},
      {"", "ativas", {"docs", "arquivos", "longe"}},
      {"", "local", {"arquivos", "longe"}},
      {"", "remoto", {"docs", "banco"}},
      {"", "outro", {"docs", "arquivos", "banco", "longe"}},
      // A word of a tool's description, of an optional resource, or of the name, whatever its case.
      {"  postgres ", "todos", {"banco"}},
      {"RELATÓRIOS", "todos", {"docs"}},
      {"arq", "remoto", {}},
  };
  for (const auto& c : casos) {
    filtrarMeusServidoresMcp(secao, c.busca, c.filtro, habilidades);
    EXPECT_EQ(linhas(), c.linhas) << "'" << c.busca << "' " << c.filtro;
  }
  filtrarMeusServidoresMcp(secao, "nada disso", "todos", habilidades);
  EXPECT_TRUE(visivel("mcp-servidores-vazio"));
  EXPECT_EQ(texto("mcp-servidores-contagem"), "0");

  filtrarMeusServidoresMcp(secao, "", "todos", habilidades);
  const std::string opcionais = std::string(" · 1 ") + t("opcionais");
  const std::string sub = subtitulo("docs");
  EXPECT_EQ(sub.substr(sub.size() - opcionais.size()), opcionais);
}

TEST_F(SecaoDeServidoresMcp, TheSwitchTurnsTheServerOffAndTheRowFollows) {
  auto& m = Mcp::instance();
  m.servidores = {servidor("Docs", "docs")};
  abrirSecao();
  gtk_switch_set_active(GTK_SWITCH(teste::achar(linha("docs"), "mcp-servidor-ligado")), FALSE);
  ASSERT_TRUE(teste::esperarAte([&] { return !m.servidores[0].ligado; }));
  ASSERT_TRUE(teste::esperarAte([&] { return subtitulo("docs") == t("Desligado"); }));
  EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(teste::achar(linha("docs"), "mcp-servidor-ligado"))));
}

TEST_F(SecaoDeServidoresMcp, TheStoreOffersWhatIsNotInstalledByCategoryWithTheActionEachEntryAllows) {
  auto& m = Mcp::instance();
  m.servidores = {servidor("Docs", "docs"), servidor("Agenda da Equipe", "outra")};
  auto conectar = item("Busca", "busca", "Pesquisa");
  conectar.ferramentas = {{.nome = "buscar"}, {.nome = "ler"}};
  auto configurar = item("Banco", "banco", "Dados");
  configurar.exigeConfiguracao = true;
  auto emBreve = item("Planilha", "planilha", "Dados");
  emBreve.estadoDoCatalogo = "em_implementacao";
  auto semLinux = item("Janelas", "janelas", "Dados");
  semLinux.url.clear();
  semLinux.comando = "janelas.exe";
  semLinux.plataformas = {"windows"};
  revisada(semLinux);
  loja.itens = {conectar, configurar, emBreve, semLinux, item("Docs de novo", "docs", "Pesquisa"),
                item("Agenda da Equipe", "agenda", "Pesquisa"), item("Casa", Mcp::kSlugDaCasa, "Pesquisa")};
  abrirSecao();

  EXPECT_TRUE(visivel("mcp-loja-titulo"));
  // Headings sorted by their text, each above its own entries.
  auto cabecas = teste::todos(w("mcp-loja"), [](GtkWidget* x) {
    return std::string(gtk_widget_get_name(x)).rfind("mcp-categoria-slim-", 0) == 0 ||
           std::string(gtk_widget_get_name(x)).rfind("mcp-loja-slim-", 0) == 0;
  });
  std::vector<std::string> ordem;
  for (GtkWidget* c : cabecas) ordem.push_back(gtk_widget_get_name(c));
  EXPECT_EQ(ordem, (std::vector<std::string>{"mcp-categoria-slim-Dados", "mcp-loja-slim-banco", "mcp-loja-slim-planilha",
                                             "mcp-loja-slim-janelas", "mcp-categoria-slim-Pesquisa",
                                             "mcp-loja-slim-busca"}));
  auto acao = [&](const char* slug) -> std::string {
    GtkWidget* b = teste::achar(w(std::string("mcp-loja-slim-") + slug), "mcp-loja-acao");
    return b ? gtk_widget_get_tooltip_text(b) : "";
  };
  auto semAcao = [&](const char* slug) -> std::string {
    GtkWidget* i = teste::achar(w(std::string("mcp-loja-slim-") + slug), "mcp-loja-sem-acao");
    return i ? gtk_widget_get_tooltip_text(i) : "";
  };
  EXPECT_EQ(acao("busca"), t("Conectar"));
  EXPECT_EQ(acao("banco"), t("Configurar"));
  EXPECT_EQ(semAcao("planilha"), t("Em breve"));
  EXPECT_EQ(semAcao("janelas"), t("Incompatível neste aparelho"));
  EXPECT_EQ(teste::textoDe(teste::achar(w("mcp-loja-slim-busca"), "mcp-loja-detalhe")),
            std::string("2 ") + t("ferramentas"));
  EXPECT_EQ(teste::textoDe(teste::achar(w("mcp-loja-slim-planilha"), "mcp-loja-detalhe")), t("Em implementação"));

  struct Caso {
    const char* busca;
    const char* filtro;
    std::vector<std::string> cartoes;
  } casos[] = {
      {"", "ativas", {}},
      {"", "local", {"janelas"}},
      {"", "remoto", {"banco", "planilha", "busca"}},
      {"pesquisa", "todos", {"busca"}},
  };
  for (const auto& c : casos) {
    filtrarMeusServidoresMcp(secao, c.busca, c.filtro, {});
    std::vector<std::string> cartoes;
    for (GtkWidget* x : teste::todos(janela, [](GtkWidget* x) {
           return std::string(gtk_widget_get_name(x)).rfind("mcp-loja-slim-", 0) == 0;
         }))
      cartoes.push_back(std::string(gtk_widget_get_name(x)).substr(14));
    EXPECT_EQ(cartoes, c.cartoes) << c.busca << " " << c.filtro;
  }
}

TEST_F(SecaoDeServidoresMcp, ARemoteEntryThatDoesNotAnswerIsNotKeptAndStaysOffered) {
  entrar();
  auto busca = item("Busca", "busca", "Pesquisa");
  // Nothing listens there: a real connection test fails at once.
  busca.url = "http://127.0.0.1:9/mcp";
  busca.exclusivo = true;
  busca.versaoNpm = "1.2.3";
  loja.itens = {busca};
  abrirSecao();
  EXPECT_EQ(enderecos, std::vector<std::string>{servico.endereco()}) << "the store is read from the account's host";

  gtk_button_clicked(GTK_BUTTON(teste::achar(w("mcp-loja-slim-busca"), "mcp-loja-acao")));
  ASSERT_TRUE(teste::esperarAte([&] { return !avisos().empty(); }, std::chrono::seconds(40)));
  // The registry tests the connection before it keeps the server.
  EXPECT_NE(avisos().back(), t("Conectado e testado"));
  EXPECT_FALSE(Mcp::instance().porSlug("busca"));
  EXPECT_TRUE(w("mcp-loja-slim-busca")) << "still offered";
}

TEST_F(SecaoDeServidoresMcp, AFailedStoreLoadOffersToTryAgainAndTheCardsComeBack) {
  loja.erro = "Não foi possível carregar o catálogo MCP";
  abrirSecao();
  EXPECT_EQ(texto("mcp-loja-erro"), t("Não foi possível carregar o catálogo MCP"));
  EXPECT_FALSE(w("mcp-loja-titulo"));

  loja = {};
  loja.itens = {item("Busca", "busca", "Pesquisa")};
  gtk_button_clicked(GTK_BUTTON(w("mcp-loja-tentar")));
  ASSERT_TRUE(teste::esperarAte([&] { return w("mcp-loja-slim-busca") != nullptr; }));
  EXPECT_FALSE(w("mcp-loja-erro"));
  EXPECT_EQ(enderecos.size(), 2u);
  // A change of the hub's search draws again without reading the store again.
  filtrarMeusServidoresMcp(secao, "bus", "todos", {});
  EXPECT_EQ(enderecos.size(), 2u);
}

TEST_F(SecaoDeServidoresMcp, TheHeaderTellsTheSyncStateAndOffersToSyncOnlyWithAnAccount) {
  abrirSecao();
  EXPECT_EQ(std::string(gtk_widget_get_tooltip_text(w("mcp-sincronia"))),
            t("Entre na conta para sincronizar MCPs remotos."));
  EXPECT_FALSE(w("mcp-sincronizar"));
  entrar();
  redesenhar();
  EXPECT_EQ(std::string(gtk_widget_get_tooltip_text(w("mcp-sincronia"))),
            t("MCPs remotos sincronizados com a sua conta."));
  EXPECT_TRUE(w("mcp-sincronizar"));
  dadosDaConta(*estado).erroDeMcp = "sem rede";
  redesenhar();
  EXPECT_EQ(std::string(gtk_widget_get_tooltip_text(w("mcp-sincronia"))),
            std::string(t("Não foi possível sincronizar agora")) + ": sem rede");
}

} // namespace

namespace {

struct MenuDoServidorMcp : teste::TelaDoMcp {
  // Opens the row's menu and answers its entries' names.
  GtkWidget* abrirMenu(const std::string& slug) {
    GtkWidget* mais = teste::achar(linha(slug), "mcp-servidor-menu");
    return teste::menuAbertoPor(mais, [&] { gtk_button_clicked(GTK_BUTTON(mais)); });
  }
  static std::vector<std::string> entradas(GtkWidget* menu) {
    std::vector<std::string> r;
    for (GtkWidget* x : teste::todos(menu, [](GtkWidget* x) { return GTK_IS_MENU_ITEM(x); }))
      if (std::string n = gtk_widget_get_name(x); n.rfind("mcp-menu-", 0) == 0) r.push_back(n.substr(9));
    return r;
  }
  void escolher(GtkWidget* menu, const std::string& valor) {
    GtkWidget* item = teste::achar(menu, "mcp-menu-" + valor);
    ASSERT_TRUE(item) << valor;
    // A person's click activates the entry and closes the menu, which hands the choice over.
    gtk_menu_item_activate(GTK_MENU_ITEM(item));
    gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
    teste::girar(60ms);
  }
};

TEST_F(MenuDoServidorMcp, ReconnectIsOfferedOnlyAfterAnErrorAndNeverForAReference) {
  auto& m = Mcp::instance();
  auto referencia = servidor("Longe", "longe");
  referencia.referenciaLocal = true;
  m.servidores = {servidor("Bom", "bom"), servidor("Falho", "falho"), referencia};
  m.estados = {{"bom", EstadoMcp::pronto}, {"falho", EstadoMcp::erro}, {"longe", EstadoMcp::erro}};
  abrirSecao();
  struct Caso {
    const char* slug;
    std::vector<std::string> entradas;
  } casos[] = {
      {"bom", {"ver", "renomear", "remover"}},
      {"falho", {"ver", "renomear", "reconectar", "remover"}},
      {"longe", {"ver", "renomear", "remover"}},
  };
  for (const auto& c : casos) {
    GtkWidget* menu = abrirMenu(c.slug);
    ASSERT_TRUE(menu) << c.slug;
    EXPECT_EQ(entradas(menu), c.entradas) << c.slug;
    gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
    teste::girar(60ms);
  }
}

TEST_F(MenuDoServidorMcp, RemovingAsksFirstAndCancelKeepsTheServer) {
  auto& m = Mcp::instance();
  m.servidores = {servidor("Docs", "docs")};
  abrirSecao();
  for (const char* resposta : {"dialogo-botao-cancelar", "dialogo-botao-remover"}) {
    escolher(abrirMenu("docs"), "remover");
    GtkWidget* d = nullptr;
    ASSERT_TRUE(teste::esperarAte([&] { return (d = teste::janelaChamada("mcp-remover")) && gtk_widget_get_visible(d); }));
    EXPECT_EQ(teste::textoDe(teste::achar(d, "dialogo-titulo")), t("Remover servidor?"));
    gtk_button_clicked(GTK_BUTTON(teste::achar(d, resposta)));
    teste::girar(100ms);
    if (std::string(resposta) == "dialogo-botao-cancelar") {
      EXPECT_TRUE(m.porSlug("docs")) << "cancel keeps it";
    }
  }
  ASSERT_TRUE(teste::esperarAte([&] { return !m.porSlug("docs"); }));
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("mcp-servidores-vazio"); }));
}

TEST_F(MenuDoServidorMcp, TheRenameDialogWaitsForANameAndTakesAtMostAHundredCharacters) {
  auto& m = Mcp::instance();
  m.servidores = {servidor("Docs", "docs")};
  abrirSecao();
  escolher(abrirMenu("docs"), "renomear");
  GtkWidget* d = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (d = teste::janelaChamada("mcp-renomear")) && gtk_widget_get_visible(d); }));
  GtkWidget* campo = teste::achar(d, "dialogo-campo");
  GtkWidget* salvar = teste::achar(d, "dialogo-botao-confirmar");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(campo)), "Docs");
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(d)), campo);
  EXPECT_EQ(gtk_entry_get_max_length(GTK_ENTRY(campo)), 100);
  EXPECT_TRUE(gtk_widget_is_sensitive(salvar));
  gtk_entry_set_text(GTK_ENTRY(campo), "   ");
  EXPECT_FALSE(gtk_widget_is_sensitive(salvar));
  // Enter does nothing while the name is blank.
  gtk_widget_activate(campo);
  teste::girar(60ms);
  EXPECT_TRUE(gtk_widget_get_visible(d));
  gtk_entry_set_text(GTK_ENTRY(campo), "  Documentos ");
  EXPECT_TRUE(gtk_widget_is_sensitive(salvar));
  gtk_widget_activate(campo);
  ASSERT_TRUE(teste::esperarAte([&] { return !teste::janelaChamada("mcp-renomear") || !gtk_widget_get_visible(d); }));
}

} // namespace

namespace {

struct CartaoDaLojaMcp : teste::TelaDoMcp {};

TEST_F(CartaoDaLojaMcp, TheSheetTellsWhatTheEntryIsAndItsButtonRunsTheCardsAction) {
  auto banco = item("Banco", "banco", "Dados");
  banco.descricao = "Consulta o banco da equipe.";
  banco.plataformas = {"linux", "macos"};
  banco.recomendado = true;
  banco.requisitos = "Postgres 14 ou mais novo";
  banco.ferramentas = {{.nome = "consultar", .descricao = "Roda SQL"}, {.nome = "listar"}};
  banco.revisadoEm = "2026-11-02";
  banco.exigeConfiguracao = true;
  auto simples = item("Simples", "simples", "Dados");
  simples.estadoDoCatalogo = "em_implementacao";
  loja.itens = {banco, simples};
  abrirSecao();

  // The info button and the card itself open the same sheet.
  for (const char* gatilho : {"mcp-loja-info", "mcp-loja-abrir"}) {
    gtk_button_clicked(GTK_BUTTON(teste::achar(w("mcp-loja-slim-banco"), gatilho)));
    GtkWidget* f = nullptr;
    ASSERT_TRUE(teste::esperarAte([&] { return (f = teste::janelaChamada("mcp-loja-ficha")) && gtk_widget_get_visible(f); }));
    EXPECT_EQ(teste::textoDe(teste::achar(f, "mcp-loja-ficha-titulo")), "Banco");
    std::vector<std::string> lascas;
    for (GtkWidget* x : teste::todos(teste::achar(f, "mcp-loja-ficha-plataformas"), [](GtkWidget* x) { return GTK_IS_LABEL(x); }))
      lascas.push_back(teste::textoDe(x));
    EXPECT_EQ(lascas, (std::vector<std::string>{"linux", "macos", t("Recomendado")}));
    EXPECT_EQ(teste::textoDe(teste::achar(f, "mcp-loja-ficha-requisitos")), "Postgres 14 ou mais novo");
    EXPECT_EQ(teste::textoDe(teste::achar(f, "mcp-loja-ficha-ferramentas")), std::string("2 ") + t("ferramentas"));
    EXPECT_EQ(teste::textoDe(teste::achar(f, "mcp-loja-ficha-revisao")),
              std::string(t("Revisado por")) + " Equipe · 2026-11-02");
    EXPECT_EQ(teste::textoDe(teste::achar(f, "mcp-loja-ficha-acao")), t("Configurar"));
    if (std::string(gatilho) == "mcp-loja-info") {
      gtk_button_clicked(GTK_BUTTON(teste::achar(f, "mcp-loja-ficha-fechar")));
      ASSERT_TRUE(teste::esperarAte([&] { return !teste::janelaChamada("mcp-loja-ficha") || !gtk_widget_get_visible(f); }));
      continue;
    }
    // The sheet's action closes it first, then opens the form for the entry.
    gtk_button_clicked(GTK_BUTTON(teste::achar(f, "mcp-loja-ficha-acao")));
    GtkWidget* form = nullptr;
    ASSERT_TRUE(teste::esperarAte([&] { return (form = teste::janelaChamada("mcp-formulario")) != nullptr; }));
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(teste::achar(form, "mcp-form-nome"))), "Banco");
  }

  // An entry without an action: its sheet only closes, and shows no platforms row.
  gtk_widget_destroy(teste::janelaChamada("mcp-formulario"));
  gtk_button_clicked(GTK_BUTTON(teste::achar(w("mcp-loja-slim-simples"), "mcp-loja-info")));
  GtkWidget* f = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] {
    return (f = teste::janelaChamada("mcp-loja-ficha")) && gtk_widget_get_visible(f) &&
           teste::textoDe(teste::achar(f, "mcp-loja-ficha-titulo")) == "Simples";
  }));
  EXPECT_FALSE(teste::achar(f, "mcp-loja-ficha-acao"));
  EXPECT_FALSE(teste::achar(f, "mcp-loja-ficha-plataformas"));
  EXPECT_FALSE(teste::achar(f, "mcp-loja-ficha-ferramentas"));
  EXPECT_TRUE(teste::controlesMalNomeados(f).empty()) << testing::PrintToString(teste::controlesMalNomeados(f));
  gtk_button_clicked(GTK_BUTTON(teste::achar(f, "mcp-loja-ficha-fechar")));
}

} // namespace

namespace {

struct ComandoDaLojaMcp : teste::TelaDoMcp {};

TEST_F(ComandoDaLojaMcp, ALocalEntryShowsItsCommandAndRunsNothingWithoutAYes) {
  auto local = item("Arquivos", "arquivos", "Sistema");
  local.url.clear();
  local.comando = "mcp-server-filesystem /home";
  local.plataformas = {" Linux "};
  revisada(local);
  loja.itens = {local};
  abrirSecao();
  GtkWidget* instalar = teste::achar(w("mcp-loja-slim-arquivos"), "mcp-loja-acao");
  ASSERT_TRUE(instalar);
  EXPECT_STREQ(gtk_widget_get_tooltip_text(instalar), t("Instalar"));
  gtk_button_clicked(GTK_BUTTON(instalar));
  GtkWidget* d = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (d = teste::janelaChamada("mcp-confirmar-comando")) && gtk_widget_get_visible(d); }));
  EXPECT_NE(teste::textoDe(teste::achar(d, "dialogo-texto")).find("mcp-server-filesystem /home"), std::string::npos);
  gtk_button_clicked(GTK_BUTTON(teste::achar(d, "dialogo-botao-cancelar")));
  teste::girar(100ms);
  EXPECT_TRUE(Mcp::instance().servidores.empty());
  EXPECT_TRUE(avisos().empty());
}

} // namespace
