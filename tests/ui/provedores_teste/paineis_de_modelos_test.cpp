// The provider editor's model panels on screen: a missing list is fetched
// by a test first, the picker filters and fills the field, the chooser
// stores which models the chat offers.
#include "ui/provedores/publico/provider_page.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/estado/familias/provedores.hpp"
#include "app/presets/presets.hpp"
#include "base/fluxo.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/provedor_de_ia.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/provedores/paginas_dos_provedores.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using fakes::RoteiroDaResposta;
using teste::achar;
using Lista = std::vector<std::string>;

namespace {

bool ehBotaoDeEscolha(GtkWidget* w, const char* nome) { return gtk_widget_get_name(w) == std::string(nome); }

struct Paineis : teste::EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  }
  void TearDown() override {
    for (const char* nome : {"painel-modelos-escolha", "painel-modelos-visiveis"})
      if (GtkWidget* p = teste::janelaChamada(nome)) gtk_widget_destroy(p);
    gtk_widget_destroy(janela);
    teste::girar(30ms);
    teste::EstadoTeste::TearDown();
  }
  void abrir(Lista modelos = {}) {
    ProviderProfile p = presets::presetById("custom")->toProfile("p1");
    p.name = "Meu";
    p.baseUrl = provedor.endereco() + "/v1";
    p.models = std::move(modelos);
    provedoresEMotores(*estado).providers.push_back(p);
    cofre->segredos["apikey_p1"] = "sk";
    pagina = ProviderPage(*estado, nullptr, &p);
    gtk_container_add(GTK_CONTAINER(janela), pagina);
    gtk_widget_show_all(janela);
  }
  GtkWidget* w(GtkWidget* raiz, const char* nome) {
    GtkWidget* r = raiz ? achar(raiz, nome) : nullptr;
    EXPECT_NE(r, nullptr) << nome;
    return r;
  }
  GtkWidget* esperarPainel(const char* nome) {
    GtkWidget* p = nullptr;
    teste::esperarAte([&] { return (p = teste::janelaChamada(nome)) != nullptr; });
    return p;
  }
  std::vector<GtkWidget*> linhas(GtkWidget* painel, const char* nome) {
    return teste::todos(painel, [&](GtkWidget* x) { return ehBotaoDeEscolha(x, nome); });
  }
  std::string rotulos(const std::vector<GtkWidget*>& ws) {
    std::string r;
    for (GtkWidget* x : ws) r += gtk_button_get_label(GTK_BUTTON(x)) + std::string(";");
    return r;
  }
  std::string campoVisiveis() { return teste::textoDe(w(pagina, "provedor-modelos-visiveis-texto")); }

  fakes::ProvedorDeIa provedor;
  GtkWidget* janela = nullptr;
  GtkWidget* pagina = nullptr;
};

TEST_F(Paineis, WithoutAListThePickerTestsFirstThenFiltersAndFillsTheField) {
  provedor.responder("GET", "/v1/models",
                     RoteiroDaResposta::inteira(200, R"({"data": [{"id": "gpt-4o"}, {"id": "claude"}, {"id": "GPT-mini"}]})"));
  abrir();
  EXPECT_EQ(campoVisiveis(), "Buscar modelos");
  gtk_button_clicked(GTK_BUTTON(w(pagina, "provedor-buscar-modelo")));
  GtkWidget* painel = esperarPainel("painel-modelos-escolha");
  ASSERT_NE(painel, nullptr);
  EXPECT_EQ(campoVisiveis(), "Todos (3)") << "the test brought the list";
  EXPECT_EQ(linhas(painel, "modelos-opcao").size(), 3u);

  gtk_entry_set_text(GTK_ENTRY(w(painel, "modelos-filtro")), "GPT");
  const auto achadas = linhas(painel, "modelos-opcao");
  ASSERT_EQ(achadas.size(), 2u) << rotulos(achadas);
  GtkWidget* mini = nullptr;
  for (GtkWidget* x : achadas)
    if (gtk_button_get_label(GTK_BUTTON(x)) == std::string("GPT-mini")) mini = x;
  ASSERT_NE(mini, nullptr) << rotulos(achadas);
  gtk_button_clicked(GTK_BUTTON(mini));
  ASSERT_TRUE(teste::esperarAte(
      [&] { return gtk_entry_get_text(GTK_ENTRY(w(pagina, "provedor-modelo"))) == std::string("GPT-mini"); }));
  EXPECT_EQ(teste::janelaChamada("painel-modelos-escolha"), nullptr);
}

TEST_F(Paineis, AFailingProviderOpensNoPickerAndTheBandTellsWhy) {
  provedor.responder("GET", "/v1/models",
                     RoteiroDaResposta::inteira(401, R"({"error": {"message": "Chave recusada pelo provedor"}})"));
  abrir();
  gtk_button_clicked(GTK_BUTTON(w(pagina, "provedor-buscar-modelo")));
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_visible(w(pagina, "provedor-mensagem-erro")); }));
  teste::girar(50ms);
  EXPECT_EQ(teste::janelaChamada("painel-modelos-escolha"), nullptr);
  EXPECT_NE(teste::textoDe(w(pagina, "provedor-mensagem-texto")).find("Chave recusada"), std::string::npos);
}

TEST_F(Paineis, TheChooserStoresAOneModelFilterAndAllMarkedMeansNone) {
  abrir({"a", "b", "c"});
  gtk_button_clicked(GTK_BUTTON(w(pagina, "provedor-modelos-visiveis")));
  GtkWidget* painel = esperarPainel("painel-modelos-visiveis");
  ASSERT_NE(painel, nullptr);
  EXPECT_EQ(teste::textoDe(w(painel, "modelos-contador")), "3/3");
  gtk_button_clicked(GTK_BUTTON(w(painel, "modelos-desmarcar-todos")));
  EXPECT_FALSE(gtk_widget_get_sensitive(w(painel, "modelos-aplicar")));
  EXPECT_TRUE(gtk_widget_get_visible(w(painel, "modelos-aviso")));
  auto marcas = linhas(painel, "modelos-visivel");
  ASSERT_EQ(marcas.size(), 3u);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(marcas[1]), TRUE);
  EXPECT_EQ(teste::textoDe(w(painel, "modelos-contador")), "1/3");
  gtk_button_clicked(GTK_BUTTON(w(painel, "modelos-aplicar")));
  ASSERT_TRUE(teste::esperarAte([&] { return campoVisiveis() == "1/3"; })) << campoVisiveis();

  gtk_button_clicked(GTK_BUTTON(w(pagina, "provedor-modelos-visiveis")));
  painel = esperarPainel("painel-modelos-visiveis");
  ASSERT_NE(painel, nullptr);
  EXPECT_EQ(teste::textoDe(w(painel, "modelos-contador")), "1/3") << "opens on the stored filter";
  gtk_entry_set_text(GTK_ENTRY(w(painel, "modelos-filtro")), "zz");
  EXPECT_TRUE(linhas(painel, "modelos-visivel").empty());
  gtk_button_clicked(GTK_BUTTON(w(painel, "modelos-marcar-todos")));
  EXPECT_EQ(teste::textoDe(w(painel, "modelos-contador")), "3/3") << "whatever the filter";
  gtk_button_clicked(GTK_BUTTON(w(painel, "modelos-aplicar")));
  ASSERT_TRUE(teste::esperarAte([&] { return campoVisiveis() == "Todos (3)"; })) << campoVisiveis();

  gtk_button_clicked(GTK_BUTTON(w(pagina, "provedor-salvar")));
  ASSERT_TRUE(teste::esperarAte([&] { return !store->loadProviders().empty(); }));
  EXPECT_EQ(store->loadProviders()[0].modelosVisiveis, std::nullopt);
}

TEST_F(Paineis, ThePagesOpenedByIdShowTheOfficialAccountAndStoreTheActiveProvidersChoice) {
  instalarPaginasDosProvedores();
  GtkWidget* oficial = PaginasDosAjustes::criar("conta-oficial", *estado, false);
  ASSERT_NE(oficial, nullptr);
  EXPECT_EQ(gtk_widget_get_name(oficial), std::string("pagina_conta_oficial"));
  g_object_ref_sink(oficial);
  gtk_widget_destroy(oficial);
  g_object_unref(oficial);

  abrir({"a", "b"});
  base::rodar(store->saveProviders(provedoresEMotores(*estado).providers));
  base::rodar(provedoresEMotores(*estado).setActiveProvider("p1"));
  EXPECT_EQ(PaginasDosAjustes::criar("modelos-visiveis", *estado, false), nullptr) << "a panel, no page";
  GtkWidget* painel = esperarPainel("painel-modelos-visiveis");
  ASSERT_NE(painel, nullptr);
  auto marcas = linhas(painel, "modelos-visivel");
  ASSERT_EQ(marcas.size(), 2u);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(marcas[0]), FALSE);
  gtk_button_clicked(GTK_BUTTON(w(painel, "modelos-aplicar")));
  ASSERT_TRUE(teste::esperarAte([&] {
    const auto guardados = store->loadProviders();
    return !guardados.empty() && guardados[0].modelosVisiveis == std::optional<Lista>(Lista{"b"});
  }));
}

} // namespace
