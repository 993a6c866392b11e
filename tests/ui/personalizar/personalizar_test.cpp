// The customisation hub over the fake account service's skills catalogue:
// the sections and the embedded skills hub, the shared search, the requests
// the page makes, the installed list, the two body forms, the add menu, the
// found agents, refresh and Ctrl+F.
#include <gtest/gtest.h>
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/habilidades/catalogo_habilidades.hpp"
#include "core/loja_plugins/loja_plugins.hpp"
#include "core/mcp/mcp.hpp"
#include "core/plugins/catalogo_plugins.hpp"
#include "tests/ui/ajustes/janela_dos_ajustes.hpp"
#include "tests/ui/conta_extra/apoio.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "textos/idioma.hpp"
#include "ui/personalizar/estado_personalizar.hpp"
#include "ui/personalizar/personalizar_page.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using nlohmann::json;

namespace {

json catalogo() {
  return json::array({
      {{"id", "internet"}, {"nome", "Internet"}, {"descricao", "Busca na web"}, {"disponivel", true}, {"ligada", true}},
      {{"id", "visao"}, {"nome", "Visão"}, {"descricao", "Lê imagens"}, {"disponivel", true}, {"ligada", false}},
      {{"id", "github"}, {"nome", "GitHub"}, {"categoria", "conexao"}, {"conectado", true}, {"grupo", "GitHub"},
       {"tipo", "conectar"}, {"provedor", "github"}},
      {{"id", "gmail"}, {"nome", "Gmail"}, {"categoria", "conexao"}, {"conectado", false}, {"grupo", "Google"},
       {"tipo", "conectar"}, {"provedor", "Google"}},
  });
}

ManifestoPluginZerezi plugin(const std::string& id, bool ligado) {
  ManifestoPluginZerezi m;
  m.id = id;
  m.nome = "Kit " + id;
  m.autor = "Ana";
  m.versao = "1.0.0";
  m.habilitado = ligado;
  return m;
}

ServidorMcp servidor(const std::string& nome, const std::string& slug, bool ligado) {
  ServidorMcp s;
  s.nome = nome;
  s.slugFixo = slug;
  s.url = "https://" + slug + ".exemplo/mcp";
  s.ligado = ligado;
  return s;
}

struct Personalizar : teste::TelaDaConta {
  void SetUp() override {
    TelaDaConta::SetUp();
    CatalogoPluginsZerezi::definirPastaParaTestes(pastaDoApp());
    CatalogoPluginsZerezi::instance().esvaziarParaTestes();
    UltimoCatalogoHabilidades::instance().definir({});
    Mcp::instance().servidores.clear();
    // Nothing listens there: the store fails at once, and never reaches out.
    LojaPlugins::instance().definirParaTestes("https://127.0.0.1:9/plugins/catalogo.json", nullptr);
    largura(1200);
  }
  void TearDown() override {
    for (GtkWidget* j : {teste::janelaChamada("dialogo-instalar-por-link")})
      if (j) gtk_widget_destroy(j);
    pilha->voltarAoPrimeiro();
    teste::girar(30ms);
    Mcp::instance().servidores.clear();
    CatalogoPluginsZerezi::instance().esvaziarParaTestes();
    CatalogoPluginsZerezi::definirPastaParaTestes(std::nullopt);
    UltimoCatalogoHabilidades::instance().definir({});
    LojaPlugins::instance().definirParaTestes(std::nullopt, nullptr);
    TelaDaConta::TearDown();
  }

  void largura(int l) {
    gtk_window_resize(GTK_WINDOW(janela), l, 800);
    teste::esperarAte([&] {
      int x = 0, y = 0;
      gtk_window_get_size(GTK_WINDOW(janela), &x, &y);
      return x == l;
    });
    teste::girar(60ms);
  }
  GtkWidget* abrir(SecaoPersonalizar secao = SecaoPersonalizar::habilidades) {
    OpcoesPersonalizarPage o;
    o.secao = secao;
    o.carregarLojaMcp = [](std::string) -> base::Tarefa<ResultadoLojaMcp> { co_return ResultadoLojaMcp{}; };
    pagina = mostrar(PersonalizarPage(*estado, std::move(o)));
    teste::girar(80ms);
    return pagina;
  }
  // A section chosen as the person does, in the side menu or the chips.
  void ir(const std::string& secao) {
    GtkWidget* menu = w("personalizar-menu");
    GtkWidget* alvo = nullptr;
    if (menu && gtk_widget_is_visible(menu)) alvo = teste::achar(menu, "personalizar-secao-" + secao);
    else alvo = teste::achar(w("personalizar-abas"), "personalizar-secao-" + secao);
    ASSERT_NE(alvo, nullptr) << secao;
    if (GTK_IS_LIST_BOX_ROW(alvo)) gtk_widget_activate(alvo);
    else gtk_button_clicked(GTK_BUTTON(alvo));
    teste::girar(60ms);
  }
  void tocarInstalado(const std::string& id) {
    GtkWidget* x = w("personalizar-instalado-" + id);
    ASSERT_NE(x, nullptr) << id;
    if (GTK_IS_LIST_BOX_ROW(x)) gtk_widget_activate(x);
    else gtk_button_clicked(GTK_BUTTON(x));
    teste::girar(60ms);
  }
  void buscar(const std::string& texto) {
    gtk_entry_set_text(GTK_ENTRY(w("personalizar-busca")), texto.c_str());
    teste::girar(30ms);
  }
  std::string busca() { return gtk_entry_get_text(GTK_ENTRY(w("personalizar-busca"))); }
  std::string titulo() { return teste::textoDe(w("personalizar-titulo")); }
  std::vector<std::string> cartoesVisiveis() const {
    std::vector<std::string> r;
    for (GtkWidget* x : teste::todos(pagina, [](GtkWidget* x) {
           return GTK_IS_BUTTON(x) && std::string(gtk_widget_get_name(x)).rfind("habilidade-cartao-", 0) == 0;
         }))
      if (gtk_widget_is_visible(x)) r.push_back(std::string(gtk_widget_get_name(x)).substr(18));
    return r;
  }
  // The installed entries shown, in order.
  std::vector<std::string> instalados() const {
    std::vector<std::string> r;
    const std::string prefixo = "personalizar-instalado-";
    for (GtkWidget* x : teste::todos(pagina, [&](GtkWidget* x) {
           return std::string(gtk_widget_get_name(x)).rfind(prefixo, 0) == 0;
         }))
      if (gtk_widget_is_visible(x)) r.push_back(std::string(gtk_widget_get_name(x)).substr(prefixo.size()));
    return r;
  }
  int pedidosDoCatalogo() const {
    int n = 0;
    for (const auto& p : servico.pedidos())
      if (p.metodo == "GET" && p.caminho == "/zu/skills") ++n;
    return n;
  }
  bool abaMeus() {
    GtkWidget* b = w("plugins-aba-meus");
    return b && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(b));
  }
  GtkWidget* noMenuAdicionar(const std::string& valor) {
    GtkWidget* pop = GTK_WIDGET(gtk_menu_button_get_popover(GTK_MENU_BUTTON(w("personalizar-adicionar"))));
    return pop ? teste::achar(pop, "personalizar-adicionar-" + valor) : nullptr;
  }

  GtkWidget* pagina = nullptr;
};

TEST_F(Personalizar, EachSectionShowsItsCategoryAndTheSearchLivesWithinASection) {
  entrar();
  servico.atenderHabilidades(catalogo());
  abrir();
  ASSERT_TRUE(teste::esperarAte([&] { return !cartoesVisiveis().empty(); }));
  EXPECT_EQ(titulo(), t("Habilidades"));
  EXPECT_EQ(cartoesVisiveis(), (std::vector<std::string>{"internet", "visao"})) << "the skills only";
  EXPECT_EQ(w("conexao-GitHub"), nullptr);
  EXPECT_EQ(pedidosDoCatalogo(), 1) << "the embedded hub's own load, none of the page's";

  buscar("IMAGENS");
  EXPECT_EQ(cartoesVisiveis(), (std::vector<std::string>{"visao"})) << "the shared field filters the embedded hub";
  ir("habilidades");
  EXPECT_EQ(busca(), "IMAGENS") << "choosing the current section keeps the text";

  // Between catalogue sections the catalogue already loaded is shown again.
  ir("conexoes");
  EXPECT_EQ(busca(), "");
  EXPECT_EQ(titulo(), t("Conexões"));
  ASSERT_TRUE(teste::esperarAte([&] { return w("conexao-GitHub") != nullptr; }));
  EXPECT_TRUE(cartoesVisiveis().empty());
  EXPECT_EQ(pedidosDoCatalogo(), 1);
  EXPECT_STREQ(gtk_entry_get_placeholder_text(GTK_ENTRY(w("personalizar-busca"))), t("Buscar conexão ou conta"));

  buscar("git");
  ir("mcp");
  EXPECT_EQ(busca(), "") << "another section starts with an empty search";
  EXPECT_EQ(titulo(), t("Servidores MCP"));
  EXPECT_EQ(w("conexao-GitHub"), nullptr);

  // The plug-ins section replaces the hub; back from it the hub loads afresh.
  ir("plugins");
  EXPECT_NE(w("plugins-lista"), nullptr);
  EXPECT_EQ(w("pagina-habilidades"), nullptr);
  ir("habilidades");
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosDoCatalogo() == 2; }));
  EXPECT_TRUE(teste::controlesMalNomeados(pagina).empty()) << testing::PrintToString(teste::controlesMalNomeados(pagina));
}

TEST_F(Personalizar, OnlyAPageOpenedAwayFromTheSkillsHubFetchesTheCatalogueForItsInstalledList) {
  struct Caso {
    const char* nome;
    SecaoPersonalizar secao;
    bool conectado;
    int pedidos; // the embedded hub's and the page's
  } casos[] = {
      {"habilidades", SecaoPersonalizar::habilidades, true, 1},
      {"conexoes", SecaoPersonalizar::conexoes, true, 2},
      {"plugins", SecaoPersonalizar::plugins, true, 1},
      {"plugins, sem conta", SecaoPersonalizar::plugins, false, 0},
  };
  servico.atenderHabilidades(catalogo());
  for (const Caso& c : casos) {
    if (c.conectado) entrar();
    else provedoresEMotores(*estado).providers.clear();
    servico.esquecerPedidos();
    UltimoCatalogoHabilidades::instance().definir({});
    abrir(c.secao);
    teste::esperarAte([&] { return pedidosDoCatalogo() >= c.pedidos; });
    teste::girar(150ms);
    EXPECT_EQ(pedidosDoCatalogo(), c.pedidos) << c.nome;
    if (c.conectado) {
      ASSERT_TRUE(teste::esperarAte([&] { return !UltimoCatalogoHabilidades::instance().valor().empty(); })) << c.nome;
      ASSERT_TRUE(teste::esperarAte([&] {
        const auto v = instalados();
        return std::find(v.begin(), v.end(), "conexao-github") != v.end();
      })) << c.nome << ": the connected account joins the installed list";
    }
    pilha->voltarAoPrimeiro();
    teste::girar(30ms);
    provedoresEMotores(*estado).providers.clear();
  }
}

TEST(InstaladosPersonalizar, ListsPluginsOnOrOffThenWhatIsOnInTheCatalogueThenTheServersOn) {
  std::vector<ValorJson> cat;
  for (const json& e : json::array({
           {{"id", "a"}, {"nome", "Sem categoria"}, {"ligada", true}},
           {{"id", "b"}, {"nome", "Desligada"}, {"ligada", false}},
           {{"id", "c"}, {"nome", "Conta"}, {"categoria", "conexao"}, {"conectado", true}},
           {{"id", "d"}, {"nome", "Conta fora"}, {"categoria", "conexao"}, {"conectado", false}, {"ligada", true}},
           {{"id", "e"}, {"nome", "Do MCP"}, {"categoria", "mcp"}, {"ligada", true}},
           {{"id", "f"}, {"nome", "Explícita"}, {"categoria", "habilidade"}, {"ligada", true}},
       }))
    cat.emplace_back(nlohmann::ordered_json::parse(e.dump()));
  const auto r = instaladosPersonalizar({plugin("um", false), plugin("dois", true)}, cat,
                                        {servidor("Tickets", "tickets", true), servidor("Parado", "parado", false)});
  std::vector<std::pair<std::string, SecaoPersonalizar>> ids;
  for (const auto& i : r) ids.emplace_back(i.id, i.secao);
  using S = SecaoPersonalizar;
  EXPECT_EQ(ids, (std::vector<std::pair<std::string, S>>{{"plugin-um", S::plugins},
                                                          {"plugin-dois", S::plugins},
                                                          {"habilidade-a", S::habilidades},
                                                          {"conexao-c", S::conexoes},
                                                          {"habilidade-f", S::habilidades},
                                                          {"mcp-tickets", S::mcp}}));
  EXPECT_EQ(r[0].nome, "Kit um");
  EXPECT_EQ(r.back().nome, "Tickets");
}

TEST_F(Personalizar, TheInstalledListFollowsTheCataloguesAndLeadsToTheirSections) {
  abrir(SecaoPersonalizar::mcp);
  ASSERT_NE(w("personalizar-nada-instalado"), nullptr);
  EXPECT_EQ(teste::textoDe(w("personalizar-nada-instalado")), t("Nada instalado ainda."));

  // A plug-in switched off is installed all the same; an MCP server counts once on.
  CatalogoPluginsZerezi::instance().incluirParaTestes(plugin("kit", false));
  CatalogoPluginsZerezi::instance().notifyListeners();
  Mcp::instance().servidores = {servidor("Tickets", "tickets", true), servidor("Parado", "parado", false)};
  Mcp::instance().notifyListeners();
  teste::girar(60ms);
  EXPECT_EQ(instalados(), (std::vector<std::string>{"plugin-kit", "mcp-tickets"}));
  EXPECT_EQ(w("personalizar-nada-instalado"), nullptr);

  // An installed plug-in opens "Meus plugins", even from the store tab.
  ir("plugins");
  ASSERT_FALSE(abaMeus());
  tocarInstalado("plugin-kit");
  EXPECT_EQ(titulo(), t("Plugins"));
  EXPECT_TRUE(abaMeus());
  EXPECT_NE(w("plugin-meu-kit"), nullptr);
  gtk_button_clicked(GTK_BUTTON(w("plugins-aba-loja")));
  teste::girar(30ms);
  // A server leaves the plug-in tab as it was.
  tocarInstalado("mcp-tickets");
  EXPECT_EQ(titulo(), t("Servidores MCP"));
  ir("plugins");
  EXPECT_FALSE(abaMeus());
  tocarInstalado("plugin-kit");
  EXPECT_TRUE(abaMeus());
}

TEST_F(Personalizar, TheBodyAndTheHeaderTakeTheirFormsFromTheWidth) {
  abrir(SecaoPersonalizar::mcp);
  GtkWidget* corpo = w("personalizar-corpo");
  GtkWidget* conteudo = w("personalizar-conteudo");
  // Makes the body exactly `l` wide through the window.
  auto corpoCom = [&](GtkWidget* alvo, int l) {
    for (int i = 0; i < 6 && gtk_widget_get_allocated_width(alvo) != l; ++i) {
      int x = 0, y = 0;
      gtk_window_get_size(GTK_WINDOW(janela), &x, &y);
      largura(x + l - gtk_widget_get_allocated_width(alvo));
    }
    teste::girar(60ms);
    return gtk_widget_get_allocated_width(alvo);
  };
  ASSERT_EQ(corpoCom(corpo, 759), 759);
  EXPECT_TRUE(gtk_widget_is_visible(w("personalizar-abas")));
  EXPECT_FALSE(gtk_widget_is_visible(w("personalizar-menu")));
  EXPECT_FALSE(gtk_widget_is_visible(w("personalizar-instalados-faixa"))) << "no strip while nothing is installed";
  ASSERT_EQ(corpoCom(corpo, 760), 760);
  EXPECT_FALSE(gtk_widget_is_visible(w("personalizar-abas")));
  EXPECT_TRUE(gtk_widget_is_visible(w("personalizar-menu")));

  // The header: wide from 520 + 140 content pixels at a text scale of 1.
  const double dpi = gdk_screen_get_resolution(gdk_screen_get_default());
  ASSERT_TRUE(dpi <= 0 || dpi == 96.0) << dpi;
  GtkWidget* rotuloAdicionar = nullptr;
  for (GtkWidget* x : teste::todos(w("personalizar-adicionar"), [](GtkWidget* x) { return GTK_IS_LABEL(x); }))
    rotuloAdicionar = x;
  ASSERT_NE(rotuloAdicionar, nullptr);
  ASSERT_EQ(corpoCom(conteudo, 659), 659);
  EXPECT_FALSE(gtk_widget_get_visible(rotuloAdicionar)) << "the compact header's add button is an icon";
  ASSERT_EQ(corpoCom(conteudo, 660), 660);
  EXPECT_TRUE(gtk_widget_get_visible(rotuloAdicionar));
  int topoTitulo = 0, topoBusca = 0;
  gtk_container_child_get(GTK_CONTAINER(w("personalizar-cabecalho")), w("personalizar-titulo"), "top-attach",
                          &topoTitulo, nullptr);
  gtk_container_child_get(GTK_CONTAINER(w("personalizar-cabecalho")), w("personalizar-busca"), "top-attach",
                          &topoBusca, nullptr);
  EXPECT_EQ(topoTitulo, topoBusca) << "title and search on one row";

  // Compact with something installed: the strip, announced as one group.
  Mcp::instance().servidores = {servidor("Tickets", "tickets", true)};
  Mcp::instance().notifyListeners();
  ASSERT_EQ(corpoCom(corpo, 700), 700);
  ASSERT_TRUE(gtk_widget_is_visible(w("personalizar-instalados-faixa")));
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(w("personalizar-instalados-faixa"))), t("Instalados"));
  tocarInstalado("mcp-tickets");
  EXPECT_EQ(titulo(), t("Servidores MCP"));
  ir("plugins");
  EXPECT_EQ(titulo(), t("Plugins"));
}

TEST_F(Personalizar, TheAddMenuTheFoundAgentsAndRefresh) {
  entrar();
  servico.atenderHabilidades(catalogo());
  abrir();
  ASSERT_TRUE(teste::esperarAte([&] { return !cartoesVisiveis().empty(); }));

  // "Plugin por link", cancelled, still ends on the installed plug-ins.
  ASSERT_NE(noMenuAdicionar("link"), nullptr);
  gtk_button_clicked(GTK_BUTTON(noMenuAdicionar("link")));
  GtkWidget* d = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (d = teste::janelaChamada("dialogo-instalar-por-link")) != nullptr; }));
  gtk_button_clicked(GTK_BUTTON(teste::achar(d, "dialogo-botao-cancelar")));
  ASSERT_TRUE(teste::esperarAte([&] { return titulo() == t("Plugins"); }));
  EXPECT_TRUE(abaMeus());

  gtk_button_clicked(GTK_BUTTON(noMenuAdicionar("conexao")));
  teste::girar(60ms);
  EXPECT_EQ(titulo(), t("Conexões"));
  gtk_button_clicked(GTK_BUTTON(noMenuAdicionar("mcp")));
  teste::girar(60ms);
  EXPECT_EQ(titulo(), t("Servidores MCP"));

  // Refresh forgets the cached catalogue: the installed skills leave until a
  // catalogue section loads it again.
  ir("plugins");
  ASSERT_TRUE(teste::esperarAte([&] {
    const auto v = instalados();
    return std::find(v.begin(), v.end(), "habilidade-internet") != v.end();
  }));
  const int antes = pedidosDoCatalogo();
  gtk_button_clicked(GTK_BUTTON(w("personalizar-atualizar")));
  teste::girar(60ms);
  EXPECT_TRUE(UltimoCatalogoHabilidades::instance().valor().empty());
  EXPECT_EQ(instalados(), std::vector<std::string>{});
  EXPECT_EQ(pedidosDoCatalogo(), antes);
  ir("habilidades");
  ASSERT_TRUE(teste::esperarAte([&] { return !instalados().empty(); }));
  EXPECT_EQ(pedidosDoCatalogo(), antes + 1);
  gtk_button_clicked(GTK_BUTTON(w("personalizar-atualizar")));
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosDoCatalogo() == antes + 2; })) << "the hub is made afresh";

  // Pushed over the hub, each with the way back to it.
  gtk_button_clicked(GTK_BUTTON(noMenuAdicionar("automacoes")));
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("automacoes-zerezi-page"); }));
  pilha->desempilhar();
  teste::girar(60ms);
  gtk_button_clicked(GTK_BUTTON(w("personalizar-agentes")));
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("pagina-agentes-encontrados"); }));
  pilha->desempilhar();
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("personalizar"); }));
}

TEST_F(Personalizar, CtrlFAndMetaFReachTheSearchFromInsideTheSection) {
  CatalogoPluginsZerezi::instance().incluirParaTestes(plugin("kit", true));
  abrir(SecaoPersonalizar::plugins);
  tocarInstalado("plugin-kit");
  GtkWidget* cartao = w("plugin-meu-kit");
  ASSERT_NE(cartao, nullptr);
  GtkWidget* campo = w("personalizar-busca");
  struct Caso {
    guint tecla;
    GdkModifierType mods;
    bool foca;
  } casos[] = {{GDK_KEY_f, GDK_CONTROL_MASK, true},
               {GDK_KEY_F, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK), true},
               {GDK_KEY_f, GDK_SUPER_MASK, true},
               {GDK_KEY_f, GDK_META_MASK, true},
               {GDK_KEY_f, GdkModifierType(0), false}};
  for (const Caso& c : casos) {
    gtk_window_set_focus(GTK_WINDOW(janela), cartao);
    ASSERT_TRUE(gtk_widget_is_focus(cartao));
    GdkEvent* ev = gdk_event_new(GDK_KEY_PRESS);
    ev->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(janela)));
    ev->key.keyval = c.tecla;
    ev->key.state = c.mods;
    gdk_event_set_device(ev, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_window_propagate_key_event(GTK_WINDOW(janela), &ev->key);
    gdk_event_free(ev);
    EXPECT_EQ(gtk_widget_is_focus(campo), c.foca) << c.tecla << " " << c.mods;
  }
}

// Reached as the person does: the settings page's rail, and the page id that
// sends someone to connect an account.
struct PersonalizarAlcancado : teste::JanelaDosAjustes {
  void SetUp() override {
    JanelaDosAjustes::SetUp();
    LojaPlugins::instance().definirParaTestes("https://127.0.0.1:9/plugins/catalogo.json", nullptr);
    instalarPaginaDePersonalizar();
  }
  void TearDown() override {
    JanelaDosAjustes::TearDown();
    LojaPlugins::instance().definirParaTestes(std::nullopt, nullptr);
  }
};

TEST_F(PersonalizarAlcancado, TheSettingsRailOpensTheSkillsSectionAndTheConnectionsIdItsSection) {
  abrir("conta", 1300);
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("trilho-personalizar"); }));
  clicar("trilho-personalizar");
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("personalizar"); }));
  EXPECT_EQ(teste::textoDe(w("personalizar-titulo")), t("Habilidades"));

  GtkWidget* conexoes = PaginasDosAjustes::criar("personalizar-conexoes", *estado, false);
  ASSERT_NE(conexoes, nullptr);
  pilha->empilhar(conexoes);
  teste::girar(60ms);
  EXPECT_EQ(teste::textoDe(teste::achar(conexoes, "personalizar-titulo")), t("Conexões"));
}

} // namespace
