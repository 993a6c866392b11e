#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>

#include "core/permissoes/politica.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/store_no_app.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/chat/compositor/chip_de_politica.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;
namespace fs = std::filesystem;

namespace {

struct Chip : ::testing::Test {
  // The application's services read the process's store for each test.
  teste::StoreNoApp uso_{zerezi::Store::instance()};

  static void SetUpTestSuite() {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
    if (!Store::instance().pronto()) {
      char* pasta = g_dir_make_tmp("chip-politica-XXXXXX", nullptr);
      base::rodar(Store::instance().init(std::string(pasta) + "/configuracoes.json"));
      g_free(pasta);
    }
  }
  void SetUp() override {
    // No preset: the defaults match none of the three.
    base::rodar(Store::instance().gravarPermissoesDoProjeto("", "{}"));
    Permissoes::instance().carregar();
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_container_add(GTK_CONTAINER(janela), caixa);
  }
  void TearDown() override {
    if (janela) gtk_widget_destroy(janela);
    teste::girar(20ms);
  }
  GtkWidget* mostrar(bool compacta) {
    GtkWidget* chip = ChipDePolitica(compacta);
    gtk_box_pack_start(GTK_BOX(caixa), chip, FALSE, FALSE, 0);
    gtk_widget_show_all(janela);
    teste::girar(30ms);
    return chip;
  }
  std::string rotulo(GtkWidget* chip) { return teste::textoDe(achar(chip, "chip-de-politica-rotulo")); }
  void abrirEEscolher(GtkWidget* chip, Politica p) {
    gtk_button_clicked(GTK_BUTTON(chip));
    teste::girar(30ms);
    GtkWidget* opcao = achar(janela, std::string("politica-") + nomeDe(p));
    ASSERT_NE(opcao, nullptr);
    gtk_button_clicked(GTK_BUTTON(opcao));
    teste::girar(40ms);
  }
  GtkWidget* janela = nullptr;
  GtkWidget* caixa = nullptr;
};

} // namespace

TEST_F(Chip, CustomSettingsShowPersonalizadoAndNoMarkedOption) {
  GtkWidget* chip = mostrar(false);
  EXPECT_EQ(rotulo(chip), "Personalizado");
  gtk_button_clicked(GTK_BUTTON(chip));
  teste::girar(30ms);
  EXPECT_NE(achar(janela, "politica-personalizada"), nullptr);
  for (Politica p : kPoliticas) {
    GtkWidget* marca = achar(janela, std::string("politica-marca-") + nomeDe(p));
    ASSERT_NE(marca, nullptr);
    EXPECT_FALSE(gtk_style_context_has_class(gtk_widget_get_style_context(marca), "marcada")) << nomeDe(p);
  }
  // Dismissed: nothing changes.
  gtk_widget_destroy(gtk_widget_get_ancestor(achar(janela, "seletor-de-politica"), GTK_TYPE_POPOVER));
  teste::girar(30ms);
  EXPECT_FALSE(politicaAtual());
}

TEST_F(Chip, OnlyFullAccessAsksFirstAndOnlyAYesApplies) {
  GtkWidget* chip = mostrar(false);
  abrirEEscolher(chip, Politica::aprovarPorMim);
  EXPECT_EQ(teste::janelaChamada("confirmar-acesso-completo"), nullptr) << "no dialog below full access";
  ASSERT_TRUE(teste::esperarAte([] { return politicaAtual() == Politica::aprovarPorMim; }));
  teste::esperarAte([&] { return rotulo(chip) == "Aprovar"; });
  EXPECT_EQ(rotulo(chip), "Aprovar");

  // The picker marks the current preset.
  gtk_button_clicked(GTK_BUTTON(chip));
  teste::girar(30ms);
  EXPECT_TRUE(gtk_style_context_has_class(gtk_widget_get_style_context(achar(janela, "politica-marca-aprovarPorMim")),
                                          "marcada"));
  EXPECT_EQ(achar(janela, "politica-personalizada"), nullptr);
  gtk_button_clicked(GTK_BUTTON(achar(janela, "politica-acessoCompleto")));
  teste::girar(40ms);

  for (gint resposta : {GTK_RESPONSE_CANCEL, GTK_RESPONSE_DELETE_EVENT}) {
    GtkWidget* d = teste::janelaChamada("confirmar-acesso-completo");
    ASSERT_NE(d, nullptr);
    gtk_dialog_response(GTK_DIALOG(d), resposta);
    teste::girar(40ms);
    EXPECT_EQ(politicaAtual(), Politica::aprovarPorMim) << "refused: untouched";
    abrirEEscolher(chip, Politica::acessoCompleto);
  }
  GtkWidget* d = teste::janelaChamada("confirmar-acesso-completo");
  ASSERT_NE(d, nullptr);
  gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(teste::esperarAte([] { return politicaAtual() == Politica::acessoCompleto; }));
  // The state changes at once; listeners are told once the store has it.
  teste::esperarAte([&] { return rotulo(chip) == "Acesso completo"; });
  EXPECT_EQ(rotulo(chip), "Acesso completo");
  EXPECT_EQ(Permissoes::instance().fotografia().at("terminal_local"), "permitir");
}

TEST_F(Chip, AChipGoneWhileItsPickerWasOpenAppliesNothing) {
  GtkWidget* chip = mostrar(true);
  EXPECT_FALSE(gtk_widget_get_visible(achar(chip, "chip-de-politica-rotulo"))) << "compact: icon only";
  gtk_button_clicked(GTK_BUTTON(chip));
  teste::girar(30ms);
  GtkWidget* opcao = achar(janela, "politica-solicitar");
  ASSERT_NE(opcao, nullptr);
  g_object_ref(opcao);
  gtk_widget_destroy(chip);
  teste::girar(30ms);
  if (gtk_widget_get_parent(opcao)) gtk_button_clicked(GTK_BUTTON(opcao));
  g_object_unref(opcao);
  teste::girar(40ms);
  EXPECT_FALSE(politicaAtual());
}

TEST_F(Chip, FullAccessSaysTheCodingToolsLoseTheirOwnApprovals) {
  GtkWidget* chip = mostrar(false);
  abrirEEscolher(chip, Politica::acessoCompleto);
  GtkWidget* d = teste::janelaChamada("confirmar-acesso-completo");
  ASSERT_NE(d, nullptr);
  gchar* texto = nullptr;
  g_object_get(d, "secondary-text", &texto, nullptr);
  const std::string secundario = texto ? texto : "";
  g_free(texto);
  EXPECT_NE(secundario.find("o acesso completo passa as opções que desligam as aprovações e o sandbox do próprio "
                            "cliente"),
            std::string::npos)
      << secundario;
  gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
  teste::girar(40ms);
}
