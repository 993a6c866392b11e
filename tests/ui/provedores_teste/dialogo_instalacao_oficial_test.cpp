// The install dialog: a tool already present finishes at once and
// continues with true; cancelling a running attempt closes with false.
#include "ui/provedores/dialogo_instalacao_oficial.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <memory>
#include <optional>

#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;
using teste::textoDe;

namespace {

struct Dialogo : ::testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void TearDown() override {
    if (GtkWidget* p = teste::janelaChamada("instalacao-oficial")) gtk_widget_destroy(p);
    teste::girar(30ms);
  }
  // Opens the dialog; `fim` gets what it closes with.
  GtkWidget* abrir(const char* runtimeId) {
    auto f = fim;
    base::disparar(
        [](std::string id, std::shared_ptr<std::optional<bool>> f) -> base::Tarefa<void> {
          auto d = abrirDialogoInstalacaoOficial(id, "Meu cliente");
          *f = co_await std::move(d);
        }(runtimeId, f),
        "abrir o diálogo");
    GtkWidget* d = nullptr;
    teste::esperarAte([&] { return (d = teste::janelaChamada("instalacao-oficial")) != nullptr; });
    return d;
  }
  std::shared_ptr<std::optional<bool>> fim = std::make_shared<std::optional<bool>>();
};

TEST_F(Dialogo, AToolAlreadyPresentFinishesAtOnceAndContinuesWithTrue) {
  GtkWidget* d = abrir("sh");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(textoDe(achar(d, "instalacao-titulo")), "Instalar Meu cliente");
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_visible(achar(d, "instalacao-continuar")); }));
  EXPECT_EQ(textoDe(achar(d, "instalacao-percentual")), "100%");
  EXPECT_EQ(textoDe(achar(d, "instalacao-titulo-etapa")), "Instalação concluída");
  EXPECT_FALSE(gtk_widget_get_visible(achar(d, "instalacao-tentar")));
  EXPECT_FALSE(gtk_widget_get_visible(achar(d, "instalacao-tempo")));
  gtk_button_clicked(GTK_BUTTON(achar(d, "instalacao-continuar")));
  ASSERT_TRUE(teste::esperarAte([&] { return fim->has_value(); }));
  EXPECT_EQ(*fim, std::optional<bool>(true));
}

TEST_F(Dialogo, StartsOnStepOneAndCancelClosesWithFalse) {
  GtkWidget* d = abrir("ferramenta-que-nao-existe");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(textoDe(achar(d, "instalacao-percentual")).rfind("8% · ", 0), 0u)
      << textoDe(achar(d, "instalacao-percentual"));
  EXPECT_EQ(textoDe(achar(d, "instalacao-etapa")), "Etapa 1 de 3");
  EXPECT_EQ(textoDe(achar(d, "instalacao-titulo-etapa")), "Preparando instalação");
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(achar(d, "instalacao-fechar"))), "Cancelar");
  gtk_button_clicked(GTK_BUTTON(achar(d, "instalacao-fechar")));
  ASSERT_TRUE(teste::esperarAte([&] { return fim->has_value(); }));
  EXPECT_EQ(*fim, std::optional<bool>(false));
}

} // namespace
