#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>

#include "app/estado/familias/provedores.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/provedores/cartao_de_provedor.hpp"
#include "ui/provedores/publico/pagina_de_ajustes.hpp"
#include "ui/settings_page/publico/settings_page.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;
using teste::textoDe;

namespace {

struct Cartao : teste::EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(janela), caixa);
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    teste::girar(10ms);
    teste::EstadoTeste::TearDown();
  }
  ProviderProfile& provedor(const std::string& id, const std::string& url, std::vector<std::string> modelos,
                            const std::string& padrao) {
    ProviderProfile p(id);
    p.name = "Meu " + id;
    p.baseUrl = url;
    p.models = std::move(modelos);
    p.model = padrao;
    provedoresEMotores(*estado).providers.push_back(std::move(p));
    return provedoresEMotores(*estado).providers.back();
  }
  GtkWidget* mostrar(const std::string& id, std::function<void()> aoConfigurar = {}) {
    const ProviderProfile* p = nullptr;
    for (const auto& q : provedoresEMotores(*estado).providers)
      if (q.id() == id) p = &q;
    GtkWidget* c = CartaoDeProvedor(*estado, *p, std::move(aoConfigurar), "cartao-provedor-" + id);
    gtk_box_pack_start(GTK_BOX(caixa), c, FALSE, FALSE, 0);
    gtk_widget_show_all(janela);
    return c;
  }
  std::vector<std::string> chips(GtkWidget* cartao) {
    std::vector<std::string> r;
    for (GtkWidget* w : teste::todos(cartao, [](GtkWidget* w) {
           return std::string("provedor-chip-texto") == gtk_widget_get_name(w) && gtk_widget_get_visible(w);
         }))
      r.push_back(textoDe(w));
    return r;
  }

  GtkWidget* janela = nullptr;
  GtkWidget* caixa = nullptr;
};

TEST_F(Cartao, ShowsHowTheProviderIsReachedItsModelsAndWhetherItIsInUse) {
  provedor("lan", "http://192.168.1.9:11434/v1", {"a", "b", "c", "d", "llama3", "f"}, "llama3");
  provedor("nuvem", "https://api.exemplo.com/v1", {}, "");
  base::rodar(store->setActiveProvider("lan"));

  GtkWidget* lan = mostrar("lan");
  EXPECT_EQ(std::string(gtk_widget_get_name(lan)), "cartao-provedor-lan");
  EXPECT_EQ(textoDe(achar(lan, "provedor-titulo")), "Meu lan");
  EXPECT_EQ(textoDe(achar(lan, "provedor-estado-texto")), "Local");
  EXPECT_TRUE(gtk_widget_get_visible(achar(lan, "provedor-em-uso")));
  EXPECT_EQ(textoDe(achar(lan, "provedor-resumo")), "Modelos ativos \u00B7 6");
  EXPECT_EQ(chips(lan), (std::vector<std::string>{"llama3", "a", "b", "c"}));
  ASSERT_NE(achar(lan, "provedor-chip-padrao"), nullptr);
  EXPECT_EQ(textoDe(achar(lan, "provedor-chips-alem")), "+2");
  EXPECT_NE(achar(lan, "marca-provedor-meta"), nullptr);
  EXPECT_EQ(achar(lan, "provedor-configurar-lan"), nullptr) << "no configure action without a callback";

  GtkWidget* nuvem = mostrar("nuvem");
  EXPECT_EQ(textoDe(achar(nuvem, "provedor-estado-texto")), "Chave própria");
  EXPECT_FALSE(gtk_widget_get_visible(achar(nuvem, "provedor-em-uso")));
  EXPECT_EQ(textoDe(achar(nuvem, "provedor-resumo")), "Nenhum modelo carregado ainda.");
  EXPECT_TRUE(chips(nuvem).empty());

  // The card follows its profile in the state.
  provedoresEMotores(*estado).providers[1].models = {"x"};
  provedoresEMotores(*estado).providers[1].modelosVisiveis = std::vector<std::string>{"x"};
  provedoresEMotores(*estado).providers[0].modelosVisiveis = std::vector<std::string>{"a", "c", "f"};
  nucleo(*estado).notifyListeners();
  EXPECT_EQ(chips(nuvem), (std::vector<std::string>{"x"}));
  EXPECT_EQ(textoDe(achar(lan, "provedor-resumo")), "Modelos ativos \u00B7 3/6");
  EXPECT_EQ(chips(lan), (std::vector<std::string>{"a", "c", "f"})) << "the default is not among the shown";
}

TEST_F(Cartao, TheHouseIsConnectedAndOnlyOtherOfficialAccountsShowTheirToolVersion) {
  auto& casa = provedor("casa", "https://zerezi.example/v1", {"Zerezi"}, "Zerezi");
  casa.presetId = "zerezi";
  casa.access = ProviderAccess::contaOficial;
  casa.runtimeId = "claude";
  auto& oficial = provedor("assinatura", "", {"sonnet"}, "sonnet");
  oficial.access = ProviderAccess::contaOficial;
  oficial.runtimeId = "claude";
  oficial.presetId = "claude-oficial";

  GtkWidget* c = mostrar("casa");
  EXPECT_EQ(textoDe(achar(c, "provedor-titulo")), "Zerezi");
  EXPECT_EQ(textoDe(achar(c, "provedor-estado-texto")), "Conectado");
  EXPECT_EQ(achar(c, "bloco-versao-claude"), nullptr);

  // The blank chat in an open project is in code mode: the house chat engine is not active there.
  provedoresEMotores(*estado).providers[0].models = {"Zerezi", "Tovrin"};
  Projetos::instance().atual = Projeto{"Proj", "/tmp/proj"};
  GtkWidget* emProjeto = mostrar("casa");
  Projetos::instance().atual.reset();
  // Only the coding engine is left, under the house's public label.
  EXPECT_EQ(chips(emProjeto), (std::vector<std::string>{"Zerezi 1.0"}));

  GtkWidget* o = mostrar("assinatura");
  EXPECT_EQ(textoDe(achar(o, "provedor-estado-texto")), "Conta oficial");
  GtkWidget* versao = achar(o, "bloco-versao-claude");
  ASSERT_NE(versao, nullptr);
  // Whatever the machine has installed, the label settles on the tool's name.
  ASSERT_TRUE(teste::esperarAte([&] { return textoDe(versao).find("\u2026") == std::string::npos; }));
  EXPECT_EQ(textoDe(versao).rfind("claude \u00B7 ", 0), 0u) << textoDe(versao);
}

TEST_F(Cartao, ARefreshRunsOnceAtATimeAndShowsItsFailure) {
  // Nothing listens on port 1: the model list fails at once.
  provedor("morto", "http://127.0.0.1:1/v1", {"m"}, "m");
  int configurou = 0;
  GtkWidget* c = mostrar("morto", [&] { ++configurou; });
  GtkWidget* atualizar = achar(c, "provedor-atualizar-morto");
  ASSERT_NE(atualizar, nullptr);
  EXPECT_FALSE(gtk_widget_get_visible(achar(c, "provedor-erro")));

  gtk_button_clicked(GTK_BUTTON(atualizar));
  EXPECT_FALSE(gtk_widget_get_sensitive(atualizar));
  EXPECT_TRUE(gtk_widget_get_visible(achar(c, "provedor-atualizando")));
  gtk_button_clicked(GTK_BUTTON(atualizar)); // ignored while one runs
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_sensitive(atualizar); }, 10000ms));
  GtkWidget* erro = achar(c, "provedor-erro");
  EXPECT_TRUE(gtk_widget_get_visible(erro));
  EXPECT_FALSE(textoDe(erro).empty());
  EXPECT_NE(textoDe(erro).rfind("Exception: ", 0), 0u);
  EXPECT_FALSE(gtk_widget_get_visible(achar(c, "provedor-atualizando")));

  gtk_button_clicked(GTK_BUTTON(achar(c, "provedor-configurar-morto")));
  EXPECT_EQ(configurou, 1);
}

TEST_F(Cartao, ARefreshEndingAfterTheCardIsGoneLeavesItAlone) {
  provedor("morto", "http://127.0.0.1:1/v1", {"m"}, "m");
  GtkWidget* c = mostrar("morto");
  // Someone else still holds the card and its error line when it is destroyed.
  g_object_ref(c);
  GtkWidget* erro = g_object_ref(achar(c, "provedor-erro"));
  gtk_button_clicked(GTK_BUTTON(achar(c, "provedor-atualizar-morto")));
  gtk_widget_destroy(c);
  teste::girar(500ms);
  EXPECT_EQ(textoDe(erro), "");
  g_object_unref(erro);
  g_object_unref(c);
}

TEST_F(Cartao, TheSettingsPageHasOneCardPerProvider) {
  provedor("um", "http://localhost:1", {}, "");
  provedor("dois", "http://localhost:2", {}, "");
  GtkWidget* pagina = SettingsPage(*estado, "provedores");
  gtk_box_pack_start(GTK_BOX(caixa), pagina, TRUE, TRUE, 0);
  gtk_widget_show_all(janela);
  EXPECT_NE(achar(pagina, "cartao-provedor-um"), nullptr);
  EXPECT_NE(achar(pagina, "cartao-provedor-dois"), nullptr);
  provedoresEMotores(*estado).providers.erase(provedoresEMotores(*estado).providers.begin());
  nucleo(*estado).notifyListeners();
  EXPECT_EQ(achar(pagina, "cartao-provedor-um"), nullptr);
  EXPECT_NE(achar(pagina, "cartao-provedor-dois"), nullptr);
}

} // namespace
