// The official account page against a stand-in tool in PATH: a missing
// tool offers the install, which runs nothing and can be closed; an
// account already signed in is stored and made active; signing out goes
// back to not connected.
#include "ui/provedores/pagina_conta_oficial.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include <sys/stat.h>

#include "app/estado/familias/provedores.hpp"
#include "app/presets/presets.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/provedores/publico/provider_page.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;
using teste::textoDe;

namespace {

struct ContaOficial : teste::EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    caminhoAntes = std::getenv("PATH") ? std::getenv("PATH") : "";
    ferramentas = raiz_ + "/ferramentas";
    mkdir(ferramentas.c_str(), 0700);
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  }
  void TearDown() override {
    for (const char* nome : {"instalacao-oficial", "conta-oficial-desconectar-dialogo"})
      if (GtkWidget* p = teste::janelaChamada(nome)) gtk_widget_destroy(p);
    gtk_widget_destroy(janela);
    teste::girar(50ms);
    setenv("PATH", caminhoAntes.c_str(), 1);
    teste::EstadoTeste::TearDown();
  }
  // A "claude" that reports itself signed in while the file "conectado" exists;
// signed out, its plain refusal reads as "Conta não conectada.".
  void instalarFerramenta() {
    const std::string script = ferramentas + "/claude";
    std::ofstream(script) << "#!/bin/sh\n"
                             "M=\"" + ferramentas + "/conectado\"\n"
                             "case \"$1 $2\" in\n"
                             "  'auth status') if [ -f \"$M\" ]; then echo 'Logado como ana@exemplo.com'; exit 0; fi;"
                             " echo 'Não logado'; exit 1;;\n"
                             "  'auth logout') rm -f \"$M\"; exit 0;;\n"
                             "  'auth login') exit 0;;\n"
                             "esac\n"
                             "[ \"$1\" = --version ] && echo '2.0.1 (Claude Code)'\n"
                             "exit 0\n";
    chmod(script.c_str(), 0700);
    setenv("PATH", (ferramentas + ":/usr/bin:/bin").c_str(), 1);
  }
  void conectarNaFerramenta() { std::ofstream(ferramentas + "/conectado") << "sim"; }
  void abrir() {
    pagina = ProviderPage(*estado, presets::presetById("conta-claude"), nullptr,
                          [this](const ProviderProfile& p) { conectado = p.id(); });
    gtk_container_add(GTK_CONTAINER(janela), pagina);
    gtk_widget_show_all(janela);
  }
  GtkWidget* w(GtkWidget* raiz, const char* nome) {
    GtkWidget* r = raiz ? achar(raiz, nome) : nullptr;
    EXPECT_NE(r, nullptr) << nome;
    return r;
  }
  bool status(const std::string& esperado) {
    return teste::esperarAte([&] { return textoDe(w(pagina, "conta-oficial-status")) == esperado; });
  }

  std::string caminhoAntes;
  std::string ferramentas;
  GtkWidget* janela = nullptr;
  GtkWidget* pagina = nullptr;
  std::optional<std::string> conectado; // handed to the caller once connected
};

TEST_F(ContaOficial, AMissingToolOffersTheInstallWhichRunsNothingAndClosesWithoutAChange) {
  setenv("PATH", "/nenhuma-pasta", 1);
  abrir();
  ASSERT_EQ(gtk_widget_get_name(pagina), std::string("pagina_conta_oficial"));
  ASSERT_TRUE(status("Cliente oficial não instalado"));
  GtkWidget* conectar = w(pagina, "conta-oficial-conectar");
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(conectar)), "Instalar");
  EXPECT_FALSE(gtk_widget_get_sensitive(w(pagina, "conta-oficial-testar-code")))
      << "no Code test before the tool is known to be installed";

  gtk_button_clicked(GTK_BUTTON(conectar));
  GtkWidget* dialogo = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (dialogo = teste::janelaChamada("instalacao-oficial")) != nullptr; }));
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_visible(w(dialogo, "instalacao-tentar")); }));
  EXPECT_EQ(textoDe(w(dialogo, "instalacao-percentual")), "Interrompido");
  EXPECT_EQ(textoDe(w(dialogo, "instalacao-titulo-etapa")), "A instalação falhou");
  EXPECT_NE(textoDe(w(dialogo, "instalacao-detalhe")).find("não baixa nem executa instaladores"), std::string::npos);
  EXPECT_FALSE(gtk_widget_get_visible(w(dialogo, "instalacao-continuar")));
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(w(dialogo, "instalacao-fechar"))), "Fechar");

  gtk_button_clicked(GTK_BUTTON(w(dialogo, "instalacao-fechar")));
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_visible(conectar); })) << "not busy any more";
  EXPECT_EQ(teste::janelaChamada("instalacao-oficial"), nullptr);
  EXPECT_FALSE(gtk_widget_get_visible(w(pagina, "provedor-mensagem-erro")));
  EXPECT_TRUE(store->loadProviders().empty()) << "nothing stored";
}

TEST_F(ContaOficial, AnAccountAlreadySignedInIsStoredAndMadeActiveThenSignedOut) {
  instalarFerramenta();
  abrir();
  ASSERT_TRUE(teste::esperarAte(
      [&] { return textoDe(w(pagina, "conta-oficial-status-mensagem")) == "Conta não conectada."; }))
      << textoDe(w(pagina, "conta-oficial-status-mensagem"));
  EXPECT_EQ(textoDe(w(pagina, "conta-oficial-status")), "Conta não conectada");
  EXPECT_TRUE(gtk_widget_get_sensitive(w(pagina, "conta-oficial-testar-code")));
  conectarNaFerramenta();
  gtk_button_clicked(GTK_BUTTON(w(pagina, "conta-oficial-conectar")));
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_visible(w(pagina, "conta-oficial-desconectar")); }))
      << textoDe(w(pagina, "provedor-mensagem-texto"));
  EXPECT_EQ(textoDe(w(pagina, "provedor-mensagem-texto")),
            "Conta já conectada no cliente oficial. Logado como ana@exemplo.com");
  ASSERT_EQ(store->loadProviders().size(), 1u);
  ASSERT_NE(provedoresEMotores(*estado).activeProvider(), nullptr);
  EXPECT_EQ(provedoresEMotores(*estado).activeProvider()->id(), store->loadProviders()[0].id());
  EXPECT_EQ(textoDe(w(pagina, "conta-oficial-status")), "Conectado");
  EXPECT_EQ(conectado, std::optional<std::string>(store->loadProviders()[0].id()));

  gtk_button_clicked(GTK_BUTTON(w(pagina, "conta-oficial-desconectar")));
  GtkWidget* confirmar = nullptr;
  ASSERT_TRUE(teste::esperarAte(
      [&] { return (confirmar = teste::janelaChamada("conta-oficial-desconectar-dialogo")) != nullptr; }));
  gtk_button_clicked(GTK_BUTTON(w(confirmar, "conta-oficial-desconectar-sim")));
  ASSERT_TRUE(status("Conta não conectada"));
  EXPECT_EQ(textoDe(w(pagina, "provedor-mensagem-texto")), "Conta desconectada do cliente oficial neste computador.");
  std::ifstream marca(ferramentas + "/conectado");
  EXPECT_FALSE(marca.good()) << "the tool's own sign-out ran";
}

TEST_F(ContaOficial, AStartedSignInIsWatchedUntilTheAccountAppears) {
  instalarFerramenta();
  abrir();
  ASSERT_TRUE(teste::esperarAte(
      [&] { return textoDe(w(pagina, "conta-oficial-status-mensagem")) == "Conta não conectada."; }));
  gtk_button_clicked(GTK_BUTTON(w(pagina, "conta-oficial-conectar")));
  ASSERT_TRUE(teste::esperarAte([&] {
    return textoDe(w(pagina, "provedor-mensagem-texto")) ==
           "Autenticação iniciada pelo cliente oficial. Ao concluir, volte e toque em Testar.";
  }));
  EXPECT_EQ(store->loadProviders().size(), 1u) << "stored and made active before the sign-in completes";
  EXPECT_EQ(textoDe(w(pagina, "conta-oficial-status")), "Conta não conectada");
  EXPECT_FALSE(conectado);

  // The person finishes in the tool; the next tick of the watch sees it.
  conectarNaFerramenta();
  ASSERT_TRUE(teste::esperarAte([&] { return textoDe(w(pagina, "conta-oficial-status")) == "Conectado"; }, 8000ms));
  EXPECT_FALSE(gtk_widget_get_visible(w(pagina, "provedor-mensagem-ok"))) << "the waiting message goes away";
  EXPECT_TRUE(conectado);
}

} // namespace
