// "Nova conexão SSH" in the project selector: the SSH form on the
// conversation's terminal, then the folder on the server, opened as an SSH
// project.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "app/ciclo_de_vida/boot_privado.hpp"
#include "app/estado/app_state.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/chaves_conhecidas.hpp"
#include "core/terminal/terminal.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/servidor_ssh_falso.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/escolher_projeto/escolher_projeto.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;

namespace {

constexpr const char* kChavePem = "-----BEGIN OPENSSH PRIVATE KEY-----\nteste\n-----END OPENSSH PRIVATE KEY-----\n";

struct NovaConexaoSsh : teste::EstadoTeste {
  static void SetUpTestSuite() {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
    // The terminal and the form keep what they remember in the process's store.
    if (!Store::instance().pronto()) {
      char* pasta = g_dir_make_tmp("nova-conexao-ssh-XXXXXX", nullptr);
      base::rodar(Store::instance().init(std::string(pasta) + "/configuracoes.json"));
      g_free(pasta);
    }
    // The form follows the process's state, which the app makes at start.
    // Made here instead of mid-test, its hand-over of the process's store
    // to the services cannot take them from the test's state; each test's
    // state hands its own.
    NucleoDoEstado::instance();
    boot::recolherOStore();
  }

  fakes::ServidorSshFalso servidor;
  std::string chave;
  std::string casaAntes;
  GtkWidget* janela = nullptr;
  GtkWidget* ancora = nullptr;
  std::optional<bool> escolheu;

  void SetUp() override {
    teste::EstadoTeste::SetUp();
    // The key comes from ~/.ssh through the form's picker.
    casaAntes = g_get_home_dir();
    g_setenv("HOME", raiz_.c_str(), TRUE);
    std::filesystem::create_directories(raiz_ + "/.ssh");
    chave = raiz_ + "/.ssh/id_teste";
    std::ofstream(chave, std::ios::binary) << kChavePem;
    std::ofstream(raiz_ + "/.ssh/config")
        << "Host trabalho\n  HostName srv.local\n  Port 2222\n  User ana\n  IdentityFile ~/.ssh/id_teste\n";
    servidor.chaveAceita = kChavePem;
    Terminal::definirAbridor(servidor.abridor());
    ChavesConhecidas::instance().carregar(std::string(R"({"srv.local:2222":{"ssh-ed25519":"SHA256:AAAAprimeira"}})"));
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 1000, 700);
    // The form lays itself over the window's overlay, as in the main window.
    GtkWidget* sobre = gtk_overlay_new();
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    ancora = gtk_button_new_with_label("projeto");
    gtk_box_pack_start(GTK_BOX(caixa), ancora, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(sobre), caixa);
    gtk_container_add(GTK_CONTAINER(janela), sobre);
    gtk_widget_show_all(janela);
    ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_allocated_width(janela) >= 900; }));
  }
  void TearDown() override {
    for (const char* nome : {"formulario_ssh", "pasta-remota-do-projeto"})
      if (GtkWidget* w = teste::janelaChamada(nome)) gtk_widget_destroy(w);
    gtk_widget_destroy(janela);
    teste::girar(20ms);
    base::rodar(Terminais::instance().fecharTodos());
    Terminal::definirAbridor(nullptr);
    ChavesConhecidas::instance().carregar(std::nullopt);
    g_setenv("HOME", casaAntes.c_str(), TRUE);
    teste::EstadoTeste::TearDown();
  }

  // Opens the selector, takes its SSH row and connects through the form.
  GtkWidget* conectarPeloSeletor() {
    escolherProjeto(*estado, ancora, [this](bool e) { escolheu = e; });
    GtkWidget* seletor = nullptr;
    EXPECT_TRUE(teste::esperarAte([&] { return (seletor = teste::acharNasJanelas("escolher-projeto")) != nullptr; }));
    if (!seletor) return nullptr;
    gtk_button_clicked(GTK_BUTTON(achar(seletor, "acao-nova-conexao-ssh")));
    GtkWidget* f = nullptr;
    EXPECT_TRUE(teste::esperarAte([&] { return (f = teste::janelaChamada("formulario_ssh")) && gtk_widget_get_mapped(f); }));
    if (!f) return nullptr;
    gtk_button_clicked(GTK_BUTTON(achar(f, "formulario-ssh-do-ssh")));
    GtkWidget* picker = nullptr;
    EXPECT_TRUE(teste::esperarAte([&] { return (picker = teste::janelaChamada("escolher_do_ssh")) != nullptr; }));
    if (!picker) return nullptr;
    GtkWidget* host = achar(picker, "escolher-do-ssh-host");
    EXPECT_NE(host, nullptr);
    if (!host) return nullptr;
    gtk_button_clicked(GTK_BUTTON(host));
    EXPECT_TRUE(teste::esperarAte([&] { return gtk_widget_is_visible(achar(f, "formulario-ssh-chave")); }));
    gtk_button_clicked(GTK_BUTTON(achar(f, "formulario-ssh-conectar")));
    GtkWidget* pergunta = nullptr;
    EXPECT_TRUE(teste::esperarAte(
        [&] { return (pergunta = teste::janelaChamada("pasta-remota-do-projeto")) && gtk_widget_get_mapped(pergunta); }));
    return pergunta;
  }
};

TEST_F(NovaConexaoSsh, TheFolderOnTheConnectedServerOpensAsAnSshProject) {
  // A local project of the same name keeps its record.
  Projeto daqui;
  daqui.nome = "app";
  daqui.caminho = raiz_ + "/app";
  daqui.onde = OndeMora::local;
  base::rodar(Projetos::instance().registrarSemAbrir(daqui));
  GtkWidget* pergunta = conectarPeloSeletor();
  ASSERT_NE(pergunta, nullptr);
  ASSERT_EQ(servidor.pedidos.size(), 1u);
  EXPECT_EQ(servidor.pedidos[0].servidor.host, "srv.local");
  GtkWidget* campo = achar(pergunta, "caminho-da-pasta-remota");
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(campo)), std::string("/home/ana"));
  // "Procurar no servidor" is a named button that Tab reaches from the field.
  GtkWidget* procurar = achar(pergunta, "procurar-no-servidor");
  ASSERT_TRUE(procurar && GTK_IS_BUTTON(procurar));
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(procurar)), "Procurar no servidor");
  gtk_widget_grab_focus(campo);
  gtk_widget_child_focus(gtk_widget_get_toplevel(campo), GTK_DIR_TAB_FORWARD);
  EXPECT_TRUE(gtk_widget_is_focus(procurar));
  gtk_entry_set_text(GTK_ENTRY(campo), "  /srv/app/ ");
  gtk_button_clicked(GTK_BUTTON(achar(pergunta, "abrir-pasta-remota")));
  ASSERT_TRUE(teste::esperarAte([&] { return escolheu.has_value(); }));
  EXPECT_TRUE(*escolheu);
  const auto& atual = Projetos::instance().atual;
  ASSERT_TRUE(atual.has_value());
  EXPECT_EQ(atual->onde, OndeMora::ssh);
  EXPECT_EQ(atual->nome, "app (2)");
  ASSERT_TRUE(Projetos::instance().porNome("app"));
  EXPECT_EQ(Projetos::instance().porNome("app")->onde, OndeMora::local);
  EXPECT_EQ(atual->caminho, "/srv/app/");
  EXPECT_EQ(atual->host, "srv.local");
  EXPECT_EQ(atual->usuario, "ana");
  EXPECT_EQ(atual->porta, 2222);
  EXPECT_EQ(atual->chave, chave);
  EXPECT_EQ(atual->dono, "") << "an ordinary SSH host has no owner; this device's name is not it";
  EXPECT_TRUE(Terminais::instance().de("").conectado()) << "the terminal stays connected";
}

TEST_F(NovaConexaoSsh, CancellingTheFolderQuestionOpensNothing) {
  GtkWidget* pergunta = conectarPeloSeletor();
  ASSERT_NE(pergunta, nullptr);
  gtk_button_clicked(GTK_BUTTON(achar(pergunta, "cancelar-pasta-remota")));
  ASSERT_TRUE(teste::esperarAte([&] { return escolheu.has_value(); }));
  EXPECT_FALSE(*escolheu);
  EXPECT_FALSE(Projetos::instance().atual.has_value());
}

} // namespace
