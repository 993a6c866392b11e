// The account page of an installed coding-agent tool on screen, the tools
// and the graphical terminal faked on a private PATH: the state it shows,
// and a sign-in that opens the tool in a terminal the person sees.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "app/estado/familias/provedores.hpp"
#include "app/presets/presets.hpp"
#include "data/registros/provider_profile.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/core/oficial/apoio_do_oficial.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/provedores/pagina_conta_oficial.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;
using teste::textoDe;

namespace {

struct ContaOficialNaTela : teste::EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    setenv("XDG_CONFIG_HOME", (path.pasta() + "/config").c_str(), 1);
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 800, 700);
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    teste::girar(30ms);
    unsetenv("XDG_CONFIG_HOME");
    teste::EstadoTeste::TearDown();
  }
  GtkWidget* mostrar(const char* presetId) {
    const Preset* preset = presets::presetById(presetId);
    GtkWidget* pagina = PaginaContaOficial(*estado, preset, nullptr);
    gtk_container_add(GTK_CONTAINER(janela), pagina);
    gtk_widget_show_all(janela);
    return pagina;
  }
  teste::PathFalso path;
  GtkWidget* janela = nullptr;
};

TEST_F(ContaOficialNaTela, ConnectingOpensTheToolInATerminalAndSaysWhatToDoThere) {
  path.script("qwen", path.anotar("qwen") + "\necho 'qwen 0.9.1'");
  path.script("x-terminal-emulator", path.anotar("terminal"));
  GtkWidget* pagina = mostrar("conta-zai");
  GtkWidget* conectar = achar(pagina, "conta-oficial-conectar");
  ASSERT_NE(conectar, nullptr);
  EXPECT_TRUE(teste::esperarAte([&] { return textoDe(achar(pagina, "conta-oficial-status-mensagem")) == "qwen 0.9.1"; }))
      << "a tool without a known sign-in state shows its version text";
  EXPECT_TRUE(gtk_widget_get_visible(conectar));
  ASSERT_TRUE(teste::esperarAte([&] { return textoDe(achar(pagina, "bloco-versao-qwen-zai")) == "qwen-zai · qwen 0.9.1"; }))
      << textoDe(achar(pagina, "bloco-versao-qwen-zai"));

  gtk_button_clicked(GTK_BUTTON(conectar));
  ASSERT_TRUE(teste::esperarAte([&] { return !path.anotados("terminal").empty(); }));
  EXPECT_EQ(path.anotados("terminal").back(), "-e " + path.bin() + "/qwen");
  ASSERT_TRUE(teste::esperarAte([&] {
    return textoDe(achar(pagina, "provedor-mensagem-texto")).starts_with("O Qwen Code foi aberto neste perfil Z.ai.");
  })) << textoDe(achar(pagina, "provedor-mensagem-texto"));
  EXPECT_NE(achar(pagina, "provedor-mensagem-ok"), nullptr) << "shown as a success";
  bool salvo = false;
  for (const auto& p : provedoresEMotores(*estado).providers) salvo = salvo || p.runtimeId == "qwen-zai";
  EXPECT_TRUE(salvo) << "connecting stores the provider";
}

TEST_F(ContaOficialNaTela, ASignedInToolShowsItsAccountAndNoConnectButton) {
  path.script("claude", path.anotar("claude") +
                            "\n[ \"$1\" = auth ] && echo '{\"loggedIn\":true,\"email\":\"ana@exemplo.com\","
                            "\"subscriptionType\":\"max\"}'\n[ \"$1\" = --version ] && echo '2.1.0 (Claude Code)'\nexit 0");
  GtkWidget* pagina = mostrar("conta-claude");
  ASSERT_TRUE(teste::esperarAte([&] { return textoDe(achar(pagina, "conta-oficial-status")) == "Conectado"; }));
  EXPECT_EQ(textoDe(achar(pagina, "conta-oficial-status-mensagem")), "Conectado como ana@exemplo.com · plano Max");
  EXPECT_FALSE(gtk_widget_get_visible(achar(pagina, "conta-oficial-conectar")));
  EXPECT_TRUE(gtk_widget_get_visible(achar(pagina, "conta-oficial-desconectar")));
}

} // namespace
