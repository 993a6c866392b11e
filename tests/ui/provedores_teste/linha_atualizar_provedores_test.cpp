// The head row of the settings' provider section: versions and badges of
// the tools in use, automatic updates shown off, and an update that shows
// its command and runs nothing without the person's yes.
#include "ui/provedores/linha_atualizar_provedores.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/oficial/conta/atualizador_de_provedores.hpp"
#include "core/oficial/conta/versoes_do_runtime.hpp"
#include "tests/comum/laco.hpp"
#include "tests/core/oficial/apoio_do_oficial.hpp"
#include "tests/ui/vista/widgets.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;
using teste::textoDe;

namespace {

struct LinhaAtualizar : ::testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    enderecoDoRegistroNpm() = registro.endereco();
    registro.responder("/@openai%2Fcodex/latest", 200, R"({"version":"1.3.0"})");
    path.script("codex", "echo 'codex-cli 1.2.3'", "lib/node_modules/@openai/codex/bin");
    path.script("npm", path.anotar("npm"));
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  }
  void TearDown() override {
    AtualizadorDeProvedores::instance().emUso = nullptr;
    if (GtkWidget* p = teste::janelaChamada("confirmar-comando")) gtk_widget_destroy(p);
    gtk_widget_destroy(janela);
    teste::girar(30ms);
  }
  GtkWidget* mostrar() {
    GtkWidget* linha = linhaAtualizarProvedores();
    gtk_container_add(GTK_CONTAINER(janela), linha);
    gtk_widget_show(janela);
    return linha;
  }
  teste::RegistroNpmFalso registro;
  teste::PathFalso path;
  GtkWidget* janela = nullptr;
};

TEST_F(LinhaAtualizar, NoToolInUseShowsNothing) {
  AtualizadorDeProvedores::instance().emUso = [] { return std::vector<std::string>{"muse"}; };
  GtkWidget* linha = mostrar();
  EXPECT_FALSE(gtk_widget_get_visible(linha));
}

TEST_F(LinhaAtualizar, TheBadgeTheSwitchOffAndAnUpdateThatWaitsForTheYes) {
  auto& a = AtualizadorDeProvedores::instance();
  a.emUso = [] { return std::vector<std::string>{"codex"}; };
  base::rodar(a.conferir("codex"));
  GtkWidget* linha = mostrar();
  ASSERT_TRUE(gtk_widget_get_visible(linha));
  EXPECT_EQ(textoDe(achar(linha, "provedores-atualizar-titulo")), "Atualizações disponíveis: 1");
  EXPECT_EQ(textoDe(achar(linha, "provedor-versao-codex")), "Codex 1.2.3");
  EXPECT_EQ(textoDe(achar(linha, "provedor-selo-atualizacao-codex")), "Atualização disponível · 1.3.0");
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(achar(linha, "provedores-botao-atualizar-todos"))), "Atualizar todos");
  EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(achar(linha, "provedores-atualizar-auto"))))
      << "automatic updates start off";

  gtk_button_clicked(GTK_BUTTON(achar(linha, "provedor-atualizar-cli-codex")));
  GtkWidget* painel = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (painel = teste::janelaChamada("confirmar-comando")) != nullptr; }));
  EXPECT_EQ(textoDe(achar(painel, "confirmar-comando-texto")), "npm install -g @openai/codex@latest");
  teste::girar(100ms);
  EXPECT_TRUE(path.anotados("npm").empty()) << "ran before the yes";
  gtk_button_clicked(GTK_BUTTON(achar(painel, "confirmar-comando-nao")));
  ASSERT_TRUE(teste::esperarAte([&] { return achar(linha, "provedor-passo-manual-codex") != nullptr; }));
  EXPECT_EQ(textoDe(achar(linha, "provedor-passo-manual-codex")), "npm install -g @openai/codex@latest");
  EXPECT_TRUE(path.anotados("npm").empty());
}

} // namespace
