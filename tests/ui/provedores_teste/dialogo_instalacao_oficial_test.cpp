// The install dialog: a tool already present finishes at once and
// continues with true; cancelling a running attempt closes with false; a
// command is shown and runs only after the person's yes.
#include "ui/provedores/dialogo_instalacao_oficial.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/oficial/conta/conta_do_runtime.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/store_no_app.hpp"
#include "tests/core/oficial/apoio_do_oficial.hpp"
#include "tests/ui/vista/widgets.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;
using teste::textoDe;

namespace {

struct Dialogo : ::testing::Test {
  // The application's services read the process's store for each test.
  teste::StoreNoApp uso_{zerezi::Store::instance()};

  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void TearDown() override {
    if (GtkWidget* p = teste::janelaChamada("instalacao-oficial")) gtk_widget_destroy(p);
    teste::girar(30ms);
    // A cancelled installation keeps the one place until it winds down.
    EXPECT_TRUE(teste::esperarAte([] { return !RuntimeOficial::instalacaoEmAndamento(); }));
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

TEST_F(Dialogo, TheCommandIsShownAndRunsOnlyAfterTheYes) {
  teste::PathFalso path;
  path.script("npm", path.anotar("npm") + "\nprintf '#!/bin/sh\\necho 1.0.0\\n' > '" + path.bin() +
                         "/codex'; chmod +x '" + path.bin() + "/codex'");
  GtkWidget* d = abrir("codex");
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_visible(achar(d, "instalacao-confirmar")); }));
  EXPECT_EQ(textoDe(achar(d, "instalacao-comando")), "npm install -g @openai/codex");
  teste::girar(200ms);
  EXPECT_TRUE(path.anotados("npm").empty()) << "ran before the yes";
  gtk_button_clicked(GTK_BUTTON(achar(d, "instalacao-confirmar")));
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_visible(achar(d, "instalacao-continuar")); }));
  EXPECT_FALSE(gtk_widget_get_visible(achar(d, "instalacao-confirmar")));
  EXPECT_EQ(path.anotados("npm"), std::vector<std::string>{"install -g @openai/codex"});
  gtk_button_clicked(GTK_BUTTON(achar(d, "instalacao-continuar")));
  ASSERT_TRUE(teste::esperarAte([&] { return fim->has_value(); }));
  EXPECT_EQ(*fim, std::optional<bool>(true));
}

TEST_F(Dialogo, ClosingBeforeTheYesRunsNothing) {
  teste::PathFalso path;
  path.script("npm", path.anotar("npm"));
  GtkWidget* d = abrir("gemini");
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_visible(achar(d, "instalacao-confirmar")); }));
  EXPECT_EQ(textoDe(achar(d, "instalacao-comando")), "npm install -g @google/gemini-cli");
  gtk_button_clicked(GTK_BUTTON(achar(d, "instalacao-fechar")));
  ASSERT_TRUE(teste::esperarAte([&] { return fim->has_value(); }));
  EXPECT_EQ(*fim, std::optional<bool>(false));
  teste::girar(200ms);
  EXPECT_TRUE(path.anotados("npm").empty());
}

} // namespace
