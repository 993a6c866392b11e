// The hub's plug-ins section reading a real nginx over HTTPS on loopback:
// the store sorted against what is installed, the search, installing from
// the store (switched off), the installed cards' switch and menu, and the
// failure card while "Meus plugins" still works.
#include <gtest/gtest.h>
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/habilidades/catalogo_habilidades.hpp"
#include "core/hooks_zerezi/hooks_zerezi.hpp"
#include "core/loja_plugins/loja_plugins.hpp"
#include "core/mcp/mcp.hpp"
#include "core/plugins/catalogo_plugins.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/servidor_nginx_de_teste.hpp"
#include "tests/core/loja_plugins/manifestos.hpp"
#include "tests/ui/conta_extra/apoio.hpp"
#include "textos/idioma.hpp"
#include "ui/personalizar/personalizar_page.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using nlohmann::json;
using teste::entradaDaLoja;
using teste::manifestoDaLoja;
namespace fs = std::filesystem;

namespace {

struct SecaoDePlugins : teste::TelaDaConta {
  static void SetUpTestSuite() {
    TelaDaConta::SetUpTestSuite();
    if (auto motivo = teste::ServidorNginxDeTeste::indisponivel()) {
      motivo_ = *motivo;
      return;
    }
    nginx_ = new teste::ServidorNginxDeTeste();
  }
  static void TearDownTestSuite() {
    delete nginx_;
    nginx_ = nullptr;
  }
  void SetUp() override {
    if (!nginx_) GTEST_SKIP() << "nginx indisponível: " << motivo_;
    TelaDaConta::SetUp();
    gtk_window_resize(GTK_WINDOW(janela), 1200, 800);
    // The hook the store's manifests name, so that switching one on validates.
    CatalogoHooksZerezi::definirPastaParaTestes(pastaDoApp());
    CatalogoPluginsZerezi::definirPastaParaTestes(pastaDoApp());
    fs::create_directories(fs::path(CatalogoHooksZerezi::arquivo()).parent_path());
    teste::escreverArquivo(CatalogoHooksZerezi::arquivo(),
                           json{{"schema", "zerezi.hooks.v1"},
                                {"hooks", {{{"id", "avisar"}, {"eventos", {"teste"}}, {"acao", "notificacao"}}}}}
                               .dump());
    base::rodar(CatalogoHooksZerezi::instance().carregar());
    CatalogoPluginsZerezi::instance().esvaziarParaTestes();
    UltimoCatalogoHabilidades::instance().definir({});
    Mcp::instance().servidores.clear();
    GTlsDatabase* db = nginx_->confianca();
    LojaPlugins::instance().definirParaTestes(nginx_->endereco("/plugins/catalogo.json"), db);
    g_object_unref(db);
  }
  void TearDown() override {
    if (!nginx_) return;
    for (const char* nome : {"dialogo-ficha-plugin", "dialogo-remover-plugin"})
      if (GtkWidget* j = teste::janelaChamada(nome)) gtk_widget_destroy(j);
    pilha->voltarAoPrimeiro();
    teste::girar(30ms);
    LojaPlugins::instance().definirParaTestes(std::nullopt, nullptr);
    CatalogoPluginsZerezi::instance().esvaziarParaTestes();
    fs::remove_all(fs::path(CatalogoHooksZerezi::arquivo()).parent_path());
    fs::remove_all(fs::path(CatalogoPluginsZerezi::arquivo()).parent_path());
    base::rodar(CatalogoHooksZerezi::instance().carregar());
    CatalogoHooksZerezi::definirPastaParaTestes(std::nullopt);
    CatalogoPluginsZerezi::definirPastaParaTestes(std::nullopt);
    TelaDaConta::TearDown();
  }

  static void publicar(const json& indice) { nginx_->servir("/plugins/catalogo.json", indice.dump()); }
  static void despublicar() { fs::remove(nginx_->pasta() + "/www/plugins/catalogo.json"); }
  static ManifestoPluginZerezi instalar(json m, bool ligado = false) {
    auto p = ManifestoPluginZerezi::fromJson(m);
    p.habilitado = ligado;
    CatalogoPluginsZerezi::instance().incluirParaTestes(p);
    return p;
  }
  static const ManifestoPluginZerezi* instalado(const std::string& id) {
    static std::vector<ManifestoPluginZerezi> itens;
    itens = CatalogoPluginsZerezi::instance().itens();
    for (const auto& p : itens)
      if (p.id == id) return &p;
    return nullptr;
  }

  void abrir() {
    OpcoesPersonalizarPage o;
    o.secao = SecaoPersonalizar::plugins;
    o.carregarLojaMcp = [](std::string) -> base::Tarefa<ResultadoLojaMcp> { co_return ResultadoLojaMcp{}; };
    pagina = mostrar(PersonalizarPage(*estado, std::move(o)));
    ASSERT_TRUE(teste::esperarAte([&] { return w("plugins-carregando") == nullptr; }, 10s));
    teste::girar(30ms);
  }
  void aba(bool meus) {
    gtk_button_clicked(GTK_BUTTON(w(meus ? "plugins-aba-meus" : "plugins-aba-loja")));
    teste::girar(30ms);
  }
  void buscar(const std::string& texto) {
    gtk_entry_set_text(GTK_ENTRY(w("personalizar-busca")), texto.c_str());
    teste::girar(30ms);
  }
  // Card ids shown with `prefixo` ("plugin-meu-", "plugin-cartao-"), in order.
  // In reading order on screen: rows down, then left to right.
  std::vector<std::string> cartoes(const std::string& prefixo) const {
    std::vector<std::tuple<int, int, std::string>> achados;
    for (GtkWidget* x : teste::todos(pagina, [&](GtkWidget* x) {
           return GTK_IS_BUTTON(x) && std::string(gtk_widget_get_name(x)).rfind(prefixo, 0) == 0;
         })) {
      if (!gtk_widget_is_visible(x)) continue;
      int px = 0, py = 0;
      gtk_widget_translate_coordinates(x, pagina, 0, 0, &px, &py);
      achados.emplace_back(py, px, std::string(gtk_widget_get_name(x)).substr(prefixo.size()));
    }
    std::sort(achados.begin(), achados.end());
    std::vector<std::string> r;
    for (auto& [y, x, id] : achados) r.push_back(id);
    return r;
  }
  std::vector<std::string> titulosDeSecao() const {
    std::vector<std::string> r;
    for (GtkWidget* x : teste::todos(pagina, [](GtkWidget* x) {
           return std::string("titulo-secao-personalizar") == gtk_widget_get_name(x);
         }))
      r.push_back(teste::textoDe(x));
    return r;
  }
  std::string vazio() const { return w("plugins-vazio-titulo") ? teste::textoDe(w("plugins-vazio-titulo")) : ""; }
  std::string dica() const { return w("plugins-vazio-dica") ? teste::textoDe(w("plugins-vazio-dica")) : ""; }
  std::string rotuloDe(const std::string& nome) const {
    return atk_object_get_name(gtk_widget_get_accessible(w(nome)));
  }
  std::string textoDoCartao(const std::string& nome) const {
    GtkWidget* t = teste::achar(w(nome), "cartao-personalizar-texto");
    return t ? teste::textoDe(t) : "";
  }
  // An entry of a card's options menu.
  void noMenu(const std::string& id, const std::string& valor) {
    GtkWidget* pop = GTK_WIDGET(gtk_menu_button_get_popover(GTK_MENU_BUTTON(w("plugin-menu-" + id))));
    ASSERT_NE(pop, nullptr);
    GtkWidget* b = teste::achar(pop, "plugin-menu-" + id + "-" + valor);
    ASSERT_NE(b, nullptr) << valor;
    gtk_button_clicked(GTK_BUTTON(b));
    teste::girar(30ms);
  }
  std::string rotuloMeus() const {
    const auto rotulos = teste::todos(w("plugins-aba-meus"), [](GtkWidget* x) { return GTK_IS_LABEL(x); });
    return rotulos.empty() ? "" : teste::textoDe(rotulos.front());
  }
  static bool temTexto(GtkWidget* raiz, const std::string& texto) {
    return !teste::todos(raiz, [&](GtkWidget* x) { return GTK_IS_LABEL(x) && teste::textoDe(x) == texto; }).empty();
  }
  GtkWidget* esperarJanela(const std::string& nome) {
    GtkWidget* d = nullptr;
    EXPECT_TRUE(teste::esperarAte([&] { return (d = teste::janelaChamada(nome)) && gtk_widget_get_visible(d); }))
        << nome;
    return d;
  }

  GtkWidget* pagina = nullptr;
  static inline teste::ServidorNginxDeTeste* nginx_ = nullptr;
  static inline std::string motivo_;
};

TEST_F(SecaoDePlugins, TheStoreSortsItsEntriesAgainstWhatIsInstalledAndInstallsSwitchedOff) {
  json semDescricao = manifestoDaLoja("kit-b", "Bia");
  semDescricao.erase("descricao");
  publicar(json::array({entradaDaLoja("kit-a"), {{"manifesto", semDescricao}}, entradaDaLoja("kit-c")}));
  json copia = manifestoDaLoja("kit-c");
  copia["nome"] = "Kit C daqui";
  instalar(copia);
  abrir();

  EXPECT_EQ(cartoes("plugin-cartao-"), (std::vector<std::string>{"kit-a", "kit-b", "kit-c"}));
  EXPECT_EQ(titulosDeSecao(),
            (std::vector<std::string>{std::string(t("Para instalar")) + " · 2", std::string(t("Já instalados")) + " · 1"}));
  EXPECT_EQ(textoDoCartao("plugin-cartao-kit-b"), "de Bia") << "no description: the author";
  EXPECT_EQ(rotuloDe("plugin-cartao-kit-c"), "Kit kit-c, " + std::string(t("instalado")));
  EXPECT_EQ(rotuloDe("plugin-cartao-kit-a"), "Kit kit-a") << "no state word when not installed";
  EXPECT_EQ(w("plugin-instalar-kit-c"), nullptr);
  EXPECT_NE(w("plugin-menu-kit-c"), nullptr) << "the installed copy's menu instead";
  EXPECT_NE(w("plugins-nota"), nullptr);
  EXPECT_EQ(rotuloMeus(), std::string(t("Meus plugins")) + " · 1");
  EXPECT_TRUE(teste::controlesMalNomeados(pagina).empty()) << testing::PrintToString(teste::controlesMalNomeados(pagina));

  // A tap on an installed store entry opens the installed copy.
  gtk_button_clicked(GTK_BUTTON(w("plugin-cartao-kit-c")));
  GtkWidget* ficha = esperarJanela("dialogo-ficha-plugin");
  ASSERT_NE(ficha, nullptr);
  EXPECT_TRUE(temTexto(ficha, "Kit C daqui")) << "the installed copy's sheet";
  EXPECT_EQ(teste::achar(ficha, "dialogo-botao-instalar"), nullptr);
  gtk_widget_destroy(ficha);
  teste::girar(30ms);

  // Installed from the store after its sheet, switched off, and sorted again.
  gtk_button_clicked(GTK_BUTTON(w("plugin-instalar-kit-a")));
  ficha = esperarJanela("dialogo-ficha-plugin");
  ASSERT_NE(ficha, nullptr);
  EXPECT_EQ(instalado("kit-a"), nullptr) << "nothing before the person says so";
  gtk_button_clicked(GTK_BUTTON(teste::achar(ficha, "dialogo-botao-instalar")));
  ASSERT_TRUE(teste::esperarAte([&] { return w("plugin-menu-kit-a") != nullptr; }));
  ASSERT_NE(instalado("kit-a"), nullptr);
  EXPECT_FALSE(instalado("kit-a")->habilitado);
  EXPECT_EQ(titulosDeSecao(),
            (std::vector<std::string>{std::string(t("Para instalar")) + " · 1", std::string(t("Já instalados")) + " · 2"}));
  EXPECT_NE(w("personalizar-instalado-plugin-kit-a"), nullptr) << "the installed list follows";
}

TEST_F(SecaoDePlugins, TheSearchReadsNameDescriptionAndAuthorAndTheCountStaysWhole) {
  publicar(json::array());
  instalar(manifestoDaLoja("alfa", "Ana"));
  instalar(manifestoDaLoja("beta", "Marcelo Souza"));
  json vazio_ = manifestoDaLoja("gama", "Rui");
  vazio_["descricao"] = "";
  vazio_["componentes"] = {{{"tipo", "hook"}, {"id", "avisar"}}, {{"tipo", "habilidade"}, {"id", "revisor"}}};
  instalar(vazio_);
  abrir();
  aba(true);
  EXPECT_EQ(cartoes("plugin-meu-"), (std::vector<std::string>{"alfa", "beta", "gama"}));
  EXPECT_EQ(textoDoCartao("plugin-meu-gama"), "hook:avisar, habilidade:revisor") << "no description: the components";
  EXPECT_EQ(rotuloDe("plugin-meu-alfa"), "Kit alfa, " + std::string(t("Desligado")));

  struct Caso {
    const char* busca;
    std::vector<std::string> meus;
    std::string vazio;
    std::string dica;
  } casos[] = {
      {"SOUZA", {"beta"}, "", ""},
      {"kit gama", {"gama"}, "", ""},
      {"ninguém", {}, t("Nenhum plugin encontrado."), ""},
      {"   ", {"alfa", "beta", "gama"}, "", ""},
  };
  for (const Caso& c : casos) {
    buscar(c.busca);
    EXPECT_EQ(cartoes("plugin-meu-"), c.meus) << c.busca;
    EXPECT_EQ(vazio(), c.vazio) << c.busca;
    EXPECT_EQ(dica(), c.dica) << c.busca;
    EXPECT_EQ(rotuloMeus(), std::string(t("Meus plugins")) + " · 3") << c.busca;
  }

  // The store tab over an empty index: blanks are no search, so the hints show.
  aba(false);
  EXPECT_EQ(vazio(), t("Nenhum plugin publicado ainda."));
  EXPECT_EQ(dica(), t("Você ainda pode instalar por link, no botão Adicionar."));
  EXPECT_NE(w("plugins-nota"), nullptr);
  buscar("ninguém");
  EXPECT_EQ(vazio(), t("Nenhum plugin encontrado."));
  EXPECT_EQ(dica(), "") << "no hint during a search";

  CatalogoPluginsZerezi::instance().esvaziarParaTestes();
  CatalogoPluginsZerezi::instance().notifyListeners();
  buscar("");
  aba(true);
  EXPECT_EQ(vazio(), t("Nenhum plugin instalado."));
  EXPECT_EQ(dica(), t("Instale da loja ou pelo botão Adicionar."));
}

TEST_F(SecaoDePlugins, TheSwitchAndTheMenuSwitchTheInstalledPlugin) {
  publicar(json::array());
  instalar(manifestoDaLoja("kit"));
  abrir();
  aba(true);
  GtkWidget* chave = w("plugin-ligar-kit");
  ASSERT_NE(chave, nullptr);
  EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(chave)));
  gtk_switch_set_active(GTK_SWITCH(chave), TRUE);
  ASSERT_TRUE(teste::esperarAte([&] { return instalado("kit") && instalado("kit")->habilitado; }));
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* s = w("plugin-ligar-kit");
    return s && gtk_switch_get_active(GTK_SWITCH(s)) && rotuloDe("plugin-meu-kit") == "Kit kit, " + std::string(t("Ligado"));
  }));
  EXPECT_STREQ(gtk_widget_get_tooltip_text(w("plugin-menu-kit")), (std::string(t("Opções")) + ": Kit kit").c_str());

  noMenu("kit", "alternar");
  ASSERT_TRUE(teste::esperarAte([&] { return instalado("kit") && !instalado("kit")->habilitado; }));
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* s = w("plugin-ligar-kit");
    return s && !gtk_switch_get_active(GTK_SWITCH(s));
  }));

  // A switch the validator refuses goes back to the catalogue's state.
  json quebrado = manifestoDaLoja("quebrado");
  quebrado["componentes"] = {{{"tipo", "hook"}, {"id", "sumiu"}}};
  instalar(quebrado);
  CatalogoPluginsZerezi::instance().notifyListeners();
  ASSERT_TRUE(teste::esperarAte([&] { return w("plugin-ligar-quebrado") != nullptr; }));
  gtk_switch_set_active(GTK_SWITCH(w("plugin-ligar-quebrado")), TRUE);
  EXPECT_TRUE(teste::esperarAte([&] { return teste::mostraAviso(janela, "Componente não encontrado: hook:sumiu."); }));
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* s = w("plugin-ligar-quebrado");
    return s && !gtk_switch_get_active(GTK_SWITCH(s));
  }));

  // Removal asks first.
  noMenu("kit", "remover");
  GtkWidget* d = esperarJanela("dialogo-remover-plugin");
  ASSERT_NE(d, nullptr);
  gtk_button_clicked(GTK_BUTTON(teste::achar(d, "dialogo-botao-remover")));
  ASSERT_TRUE(teste::esperarAte([&] { return w("plugin-meu-kit") == nullptr; }));
  EXPECT_EQ(instalado("kit"), nullptr);
}

TEST_F(SecaoDePlugins, AnUnreachableStoreShowsItsCardWhileMyPluginsStillWork) {
  despublicar();
  instalar(manifestoDaLoja("kit"));
  abrir();
  ASSERT_NE(w("plugins-erro"), nullptr);
  EXPECT_EQ(teste::textoDe(w("plugins-erro-texto")), "O catálogo respondeu 404.");
  aba(true);
  EXPECT_EQ(cartoes("plugin-meu-"), (std::vector<std::string>{"kit"}));
  aba(false);
  EXPECT_NE(w("plugins-erro"), nullptr) << "changing tabs loads nothing";

  publicar(json::array({entradaDaLoja("novo")}));
  gtk_button_clicked(GTK_BUTTON(w("plugins-tentar-de-novo")));
  ASSERT_TRUE(teste::esperarAte([&] { return w("plugin-cartao-novo") != nullptr; }));
  EXPECT_EQ(w("plugins-erro"), nullptr);

  // Refresh makes the section afresh; a failure keeps nothing stale on screen.
  despublicar();
  gtk_button_clicked(GTK_BUTTON(w("personalizar-atualizar")));
  ASSERT_TRUE(teste::esperarAte([&] { return w("plugins-erro") != nullptr; }));
  EXPECT_EQ(w("plugin-cartao-novo"), nullptr);
}

} // namespace
