// The provider editor's controls that change the profile before any save:
// the summary switch and its recommended threshold, the limit fields, and
// what a preset shows.
#include "ui/provedores/publico/provider_page.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <optional>

#include "app/presets/presets.hpp"
#include "data/registros/provider_profile.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;

namespace {

struct Campos : teste::EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    teste::girar(30ms);
    teste::EstadoTeste::TearDown();
  }
  GtkWidget* abrir(const char* preset) {
    pagina =
        ProviderPage(*estado, presets::presetById(preset), nullptr, [this](const ProviderProfile& p) { salvo = p; });
    gtk_container_add(GTK_CONTAINER(janela), pagina);
    gtk_widget_show_all(janela);
    return pagina;
  }
  GtkWidget* w(const char* nome) {
    GtkWidget* r = achar(pagina, nome);
    EXPECT_NE(r, nullptr) << nome;
    return r;
  }
  void salvar() {
    gtk_button_clicked(GTK_BUTTON(w("provedor-salvar")));
    ASSERT_TRUE(teste::esperarAte([&] { return salvo.has_value(); }));
  }

  GtkWidget* janela = nullptr;
  GtkWidget* pagina = nullptr;
  std::optional<ProviderProfile> salvo;
};

TEST_F(Campos, TheSummarySwitchHidesItsThresholdAndRecommendedBringsItBack) {
  abrir("ollama");
  EXPECT_NE(achar(pagina, "provedor-encontrar"), nullptr) << "a local server can be found";
  GtkWidget* limite = w("provedor-resumo-limite");
  EXPECT_TRUE(gtk_widget_is_visible(limite));
  EXPECT_DOUBLE_EQ(gtk_range_get_value(GTK_RANGE(limite)), 8000);

  gtk_switch_set_active(GTK_SWITCH(w("provedor-auto-resumo")), FALSE);
  EXPECT_FALSE(gtk_widget_is_visible(limite));
  gtk_button_clicked(GTK_BUTTON(w("provedor-recomendado")));
  EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(w("provedor-auto-resumo"))));
  EXPECT_TRUE(gtk_widget_is_visible(limite));

  gtk_entry_set_text(GTK_ENTRY(w("provedor-voltas")), "12");
  gtk_entry_set_text(GTK_ENTRY(w("provedor-minutos")), "abc");
  salvar();
  EXPECT_EQ(salvo->autoResumo, std::optional<bool>(true));
  EXPECT_EQ(salvo->resumoLimite, std::optional<std::int64_t>(8000));
  EXPECT_EQ(salvo->voltasFerramenta, std::optional<std::int64_t>(12));
  EXPECT_EQ(salvo->minutosCicloFerramentas, std::nullopt) << "letters never reach the field";
  EXPECT_EQ(salvo->name, "Ollama");
}

TEST_F(Campos, TheMakersPresetShowsItsCardAndNoSummaryControls) {
  abrir("zerezi");
  EXPECT_NE(achar(pagina, "provedor-cartao-casa"), nullptr);
  EXPECT_EQ(achar(pagina, "provedor-auto-resumo"), nullptr);
  EXPECT_EQ(achar(pagina, "provedor-recomendado"), nullptr);
  EXPECT_EQ(achar(pagina, "provedor-encontrar"), nullptr);
  EXPECT_NE(achar(pagina, "provedor-link-chave"), nullptr);
  EXPECT_EQ(achar(pagina, "provedor-remover"), nullptr) << "nothing to remove before it exists";
}

TEST_F(Campos, SwitchesChangeTheProfileThatIsSaved) {
  abrir("custom");
  gtk_entry_set_text(GTK_ENTRY(w("provedor-url")), "http://127.0.0.1:9/v1");
  gtk_switch_set_active(GTK_SWITCH(w("provedor-visao")), FALSE);
  gtk_switch_set_active(GTK_SWITCH(w("provedor-web")), TRUE);
  gtk_switch_set_active(GTK_SWITCH(w("provedor-fallback")), TRUE);
  gtk_range_set_value(GTK_RANGE(w("provedor-temperatura")), 1.3);
  salvar();
  EXPECT_FALSE(salvo->supportsVision);
  EXPECT_TRUE(salvo->supportsWeb);
  EXPECT_FALSE(salvo->supportsImageGeneration);
  EXPECT_TRUE(salvo->fallbackCoding);
  ASSERT_TRUE(salvo->temperature);
  EXPECT_NEAR(*salvo->temperature, 1.3, 1e-9);
  EXPECT_EQ(salvo->name, "Personalizado (compatível com OpenAI)");
}

} // namespace
