// The provider editor's screen over a real keyring: the key is obscured
// until shown, saved to the keyring and never to the settings file, read
// back when the provider is edited, and deleted with the provider.
#include "ui/provedores/publico/provider_page.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "app/estado/app_state.hpp"
#include "app/presets/presets.hpp"
#include "data/preferencias/cofre_seguro.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/data/preferencias/chaveiro_de_teste.hpp"
#include "tests/ui/vista/widgets.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;
using teste::janelaChamada;

namespace {

struct PaginaDoProvedor : teste::EstadoTeste {
  static void SetUpTestSuite() {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
    if (!g_getenv("DBUS_SESSION_BUS_ADDRESS")) return;
    teste::ChaveiroDeTeste::iniciar();
  }
  static void TearDownTestSuite() { teste::ChaveiroDeTeste::parar(); }
  void SetUp() override {
    if (!g_getenv("DBUS_SESSION_BUS_ADDRESS"))
      GTEST_SKIP() << "sem barramento de sessão (rode dentro de dbus-run-session)";
    if (!teste::ChaveiroDeTeste::motivoParaPular().empty()) GTEST_SKIP() << teste::ChaveiroDeTeste::motivoParaPular();
    teste::EstadoTeste::SetUp();
    arquivo = pastaDoApp() + "/chaveiro.json";
    noChaveiro = std::make_unique<Store>();
    base::rodar(noChaveiro->init(arquivo));
    app = std::make_unique<AppState>(*noChaveiro, *db);
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  }
  void TearDown() override {
    if (janela) gtk_widget_destroy(janela);
    teste::girar(50ms);
    app.reset();
    if (noChaveiro) base::rodar(noChaveiro->persistido());
    noChaveiro.reset();
    if (db) teste::EstadoTeste::TearDown();
  }
  GtkWidget* abrir(const Preset* preset, const ProviderProfile* perfil) {
    if (pagina) gtk_widget_destroy(pagina);
    salvo.reset();
    pagina = ProviderPage(*app, preset, perfil, [this](const ProviderProfile& p) { salvo = p; });
    gtk_container_add(GTK_CONTAINER(janela), pagina);
    gtk_widget_show_all(janela);
    return pagina;
  }
  GtkWidget* w(const char* nome) {
    GtkWidget* r = achar(pagina, nome);
    EXPECT_NE(r, nullptr) << nome;
    return r;
  }
  std::string arquivoDeAjustes() {
    base::rodar(noChaveiro->persistido());
    std::ifstream in(arquivo);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::optional<std::string> doChaveiro(const std::string& id) {
    CofreSeguroDaPlataforma cofre;
    return base::rodar(cofre.ler("apikey_" + id));
  }

  std::string arquivo;
  std::unique_ptr<Store> noChaveiro;
  std::unique_ptr<AppState> app;
  GtkWidget* janela = nullptr;
  GtkWidget* pagina = nullptr;
  std::optional<ProviderProfile> salvo;
};

TEST_F(PaginaDoProvedor, TheKeyGoesToTheKeyringAndTheProfileToTheSettings) {
  abrir(presets::presetById("openai"), nullptr);
  GtkWidget* chave = w("provedor-chave");
  EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(chave)));
  gtk_button_clicked(GTK_BUTTON(w("provedor-ver-chave")));
  EXPECT_TRUE(gtk_entry_get_visibility(GTK_ENTRY(chave)));
  gtk_button_clicked(GTK_BUTTON(w("provedor-ver-chave")));
  EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(chave)));

  gtk_entry_set_text(GTK_ENTRY(w("provedor-nome")), "Minha OpenAI");
  gtk_entry_set_text(GTK_ENTRY(w("provedor-url")), "http://127.0.0.1:9/v1");
  gtk_entry_set_text(GTK_ENTRY(chave), " sk-real-no-chaveiro ");
  gtk_button_clicked(GTK_BUTTON(w("provedor-salvar")));
  ASSERT_TRUE(teste::esperarAte([&] { return salvo.has_value(); }, 10s));
  const std::string id = salvo->id();
  EXPECT_EQ(doChaveiro(id), "sk-real-no-chaveiro");
  const std::string ajustes = arquivoDeAjustes();
  EXPECT_NE(ajustes.find("Minha OpenAI"), std::string::npos);
  EXPECT_EQ(ajustes.find("sk-real-no-chaveiro"), std::string::npos);
  EXPECT_EQ(noChaveiro->activeProviderId(), id);

  // Editing it again reads the key back from the keyring, still obscured.
  const ProviderProfile guardado = app->providers.front();
  abrir(nullptr, &guardado);
  EXPECT_EQ(std::string(gtk_widget_get_name(pagina)), "pagina_provedor");
  ASSERT_TRUE(teste::esperarAte(
      [&] { return std::string(gtk_entry_get_text(GTK_ENTRY(w("provedor-chave")))) == "sk-real-no-chaveiro"; }));
  EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(w("provedor-chave"))));

  // Clearing the field and saving deletes the stored key.
  gtk_entry_set_text(GTK_ENTRY(w("provedor-chave")), "");
  gtk_button_clicked(GTK_BUTTON(w("provedor-salvar")));
  ASSERT_TRUE(teste::esperarAte([&] { return salvo.has_value(); }, 10s));
  EXPECT_EQ(doChaveiro(id), std::nullopt);
}

TEST_F(PaginaDoProvedor, AMissingAddressIsRefusedOnThePage) {
  abrir(presets::presetById("custom"), nullptr);
  gtk_entry_set_text(GTK_ENTRY(w("provedor-chave")), "sk-x");
  gtk_button_clicked(GTK_BUTTON(w("provedor-salvar")));
  ASSERT_TRUE(teste::esperarAte([&] { return achar(pagina, "provedor-mensagem-erro") != nullptr; }));
  EXPECT_TRUE(gtk_widget_get_visible(achar(pagina, "provedor-mensagem-erro")));
  EXPECT_EQ(teste::textoDe(w("provedor-mensagem-texto")), "Informe a URL base (ex.: https://api.zerezi.ai/v1).");
  EXPECT_FALSE(salvo);
  EXPECT_TRUE(app->providers.empty());
}

TEST_F(PaginaDoProvedor, RemovingAsksFirstThenTakesTheProfileAndItsKey) {
  ProviderProfile p = presets::presetById("custom")->toProfile("p-remover");
  p.baseUrl = "http://127.0.0.1:9/v1";
  base::rodar(app->saveProvider(p, std::string("sk-a-apagar")));
  ASSERT_EQ(doChaveiro("p-remover"), "sk-a-apagar");
  abrir(nullptr, &app->providers.front());
  for (const char* resposta : {"provedor-remover-nao", "provedor-remover-sim"}) {
    gtk_button_clicked(GTK_BUTTON(w("provedor-remover")));
    GtkWidget* d = janelaChamada("provedor-remover-dialogo");
    ASSERT_NE(d, nullptr);
    gtk_button_clicked(GTK_BUTTON(achar(d, resposta)));
    teste::girar(20ms);
    if (std::string(resposta) == "provedor-remover-nao") {
      EXPECT_EQ(app->providers.size(), 1u);
    }
  }
  ASSERT_TRUE(teste::esperarAte([&] { return app->providers.empty(); }));
  ASSERT_TRUE(teste::esperarAte([&] { return !doChaveiro("p-remover").has_value(); }));
  EXPECT_FALSE(salvo);
}

// A screen reader hears a name for every control of the editor: the key's
// show button (saying what it will do), the header's remove button and the
// switches, not only their tooltips or the texts drawn beside them.
TEST_F(PaginaDoProvedor, EveryControlOfTheEditorHasANameForScreenReaders) {
  ProviderProfile p = presets::presetById("custom")->toProfile("p-nomes");
  p.baseUrl = "http://127.0.0.1:9/v1";
  base::rodar(app->saveProvider(p, std::string("sk-nomes")));
  abrir(nullptr, &app->providers.front());
  EXPECT_EQ(teste::controlesMalNomeados(pagina), std::vector<std::string>{});
  auto nome = [&](const char* controle) {
    return std::string(atk_object_get_name(gtk_widget_get_accessible(w(controle))));
  };
  EXPECT_EQ(nome("provedor-ver-chave"), "Mostrar chave");
  gtk_button_clicked(GTK_BUTTON(w("provedor-ver-chave")));
  EXPECT_EQ(nome("provedor-ver-chave"), "Ocultar chave");
  EXPECT_EQ(nome("provedor-remover"), "Remover");
}

TEST_F(PaginaDoProvedor, TheBuiltInProviderShowsNeitherAddressNorKeyNorRemove) {
  ProviderProfile casa = presets::presetById("zerezi")->toProfile("casa");
  casa.builtin = true;
  app->providers.push_back(casa);
  abrir(nullptr, &app->providers.front());
  EXPECT_EQ(achar(pagina, "provedor-url"), nullptr);
  EXPECT_EQ(achar(pagina, "provedor-chave"), nullptr);
  EXPECT_EQ(achar(pagina, "provedor-remover"), nullptr);
  EXPECT_NE(achar(pagina, "provedor-nota-casa"), nullptr);
  EXPECT_FALSE(gtk_editable_get_editable(GTK_EDITABLE(w("provedor-nome"))));
  EXPECT_EQ(achar(pagina, "provedor-auto-resumo"), nullptr) << "no summary switch for the maker's preset";
}

} // namespace
