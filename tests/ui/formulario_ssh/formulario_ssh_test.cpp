// The SSH form on screen against a fake server: its checks, its test, the
// saved password, the ~/.ssh picker, the account guard and its place in the
// terminal view's destination chooser.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "core/terminal/chaves_conhecidas.hpp"
#include "core/terminal/terminal.hpp"
#include "core/terminal/teste_de_conexao.hpp"
#include "data/preferencias/store.hpp"
#include "sync/zu_registros.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/store_no_app.hpp"
#include "tests/data/preferencias/apoio.hpp"
#include "tests/fakes/servidor_ssh_falso.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/formulario_ssh/formulario_ssh.hpp"
#include "ui/terminal/terminal_view.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using teste::achar;
using teste::esperarAte;
using teste::textoDe;
using zerezi::Servidor;
using zerezi::Terminais;
using zerezi::Terminal;

const char* kChaveConfiavel = R"({"srv.local:2222":{"ssh-ed25519":"SHA256:AAAAprimeira"}})";

bool temClasseNoFormulario(GtkWidget* w, const char* classe) {
  return w && gtk_style_context_has_class(gtk_widget_get_style_context(w), classe);
}

class FormularioSsh : public ::testing::Test {
protected:
  // The application's services read the process's store for each test.
  teste::StoreNoApp uso_{zerezi::Store::instance()};

  static void SetUpTestSuite() {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
    char* pasta = g_dir_make_tmp("formulario-ssh-XXXXXX", nullptr);
    g_setenv("HOME", pasta, TRUE);
    if (!zerezi::Store::instance().pronto())
      base::rodar(zerezi::Store::instance().init(std::string(pasta) + "/configuracoes.json"));
    g_free(pasta);
  }
  void SetUp() override {
    gchar* p = g_dir_make_tmp("casa-ssh-XXXXXX", nullptr);
    casa = p;
    g_free(p);
    g_setenv("HOME", casa.c_str(), TRUE);
    zerezi::ChavesConhecidas::instance().carregar(std::string(kChaveConfiavel));
    zerezi::perguntaDeIdentidade() = nullptr;
    servidor.senhaAceita = "segredo";
    Terminal::definirAbridor(servidor.abridor());
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 1000, 700);
    GtkWidget* sobre = gtk_overlay_new();
    caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    contexto = gtk_label_new("tela");
    gtk_box_pack_start(GTK_BOX(caixa), contexto, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(sobre), caixa);
    gtk_container_add(GTK_CONTAINER(janela), sobre);
    gtk_widget_show_all(janela);
    ASSERT_TRUE(
        esperarAte([&] { return gtk_widget_get_mapped(contexto) && gtk_widget_get_allocated_width(janela) >= 900; }));
  }
  void TearDown() override {
    if (GtkWidget* f = teste::janelaChamada("formulario_ssh")) gtk_widget_destroy(f);
    teste::girar(20ms);
    escopo = std::make_unique<base::EscopoDeTarefas>();
    gtk_widget_destroy(janela);
    base::rodar(Terminais::instance().fecharTodos());
    Terminal::definirAbridor(nullptr);
    zerezi::ChavesConhecidas::instance().carregar(std::nullopt);
    fs::remove_all(casa);
    teste::girar(20ms);
  }

  // Opens the form for the terminal of "f"; `resultado` is set once it returns.
  GtkWidget* abrir(zerezi::OpcoesDoFormularioSsh opcoes = {}) {
    resultado.reset();
    auto chamada = [](FormularioSsh* self, zerezi::OpcoesDoFormularioSsh o) -> base::Tarefa<void> {
      auto conectar = zerezi::conectarSsh(self->contexto, Terminais::instance().de("f"), std::move(o));
      self->resultado = co_await std::move(conectar);
    };
    escopo->disparar(chamada(this, std::move(opcoes)), "abrir o formulário");
    GtkWidget* f = nullptr;
    EXPECT_TRUE(esperarAte([&] { return (f = teste::janelaChamada("formulario_ssh")) && gtk_widget_get_mapped(f); }));
    return f;
  }
  void escrever(GtkWidget* f, const char* campo, const std::string& texto) {
    gtk_entry_set_text(GTK_ENTRY(achar(f, campo)), texto.c_str());
  }
  void tocar(GtkWidget* f, const char* botao) { gtk_button_clicked(GTK_BUTTON(achar(f, botao))); }
  std::string mensagem(GtkWidget* f) {
    GtkWidget* caixaDaMensagem = achar(f, "formulario-ssh-caixa-da-mensagem");
    return gtk_widget_get_visible(caixaDaMensagem) ? textoDe(achar(f, "formulario-ssh-mensagem")) : "";
  }
  bool conectarLigado(GtkWidget* f) { return gtk_widget_get_sensitive(achar(f, "formulario-ssh-conectar")); }
  void preencher(GtkWidget* f, const std::string& senha) {
    escrever(f, "formulario-ssh-servidor", "srv.local");
    escrever(f, "formulario-ssh-porta", "2222");
    escrever(f, "formulario-ssh-usuario", "ana");
    escrever(f, "formulario-ssh-senha", senha);
  }
  // Presses "Testar" and waits for its answer.
  std::string testar(GtkWidget* f) {
    tocar(f, "formulario-ssh-testar");
    EXPECT_TRUE(esperarAte([&] { return !mensagem(f).empty(); })) << "the test answers";
    EXPECT_TRUE(gtk_widget_get_sensitive(achar(f, "formulario-ssh-testar")));
    return mensagem(f);
  }
  // A key the fake server takes, in the temporary ~/.ssh.
  std::string chaveNoDisco() {
    fs::create_directories(fs::path(casa) / ".ssh");
    const std::string caminho = (fs::path(casa) / ".ssh" / "id_teste").string();
    servidor.chaveAceita = "-----BEGIN OPENSSH PRIVATE KEY-----\nteste\n-----END OPENSSH PRIVATE KEY-----\n";
    std::ofstream(caminho, std::ios::binary) << *servidor.chaveAceita;
    return caminho;
  }
  bool fechado() { return teste::janelaChamada("formulario_ssh") == nullptr || resultado.has_value(); }

  fakes::ServidorSshFalso servidor;
  std::string casa;
  GtkWidget* janela = nullptr;
  GtkWidget* caixa = nullptr;
  GtkWidget* contexto = nullptr;
  std::optional<bool> resultado;
  std::unique_ptr<base::EscopoDeTarefas> escopo = std::make_unique<base::EscopoDeTarefas>();
};

TEST_F(FormularioSsh, RequiredFieldsAreCheckedInOrderAndNothingIsSentUntilTheyHold) {
  GtkWidget* f = abrir();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(achar(f, "formulario-ssh-porta"))), std::string("22"));
  EXPECT_FALSE(gtk_widget_is_visible(achar(f, "formulario-ssh-chave"))) << "no key, no key fields";
  EXPECT_EQ(teste::controlesMalNomeados(f), std::vector<std::string>{});
  struct Caso {
    const char *servidor, *porta, *usuario, *mensagem;
  };
  const std::vector<Caso> casos = {
      {"", "22", "", "Falta o endereço do servidor."},
      {"meu servidor", "22", "ana", "O endereço não pode ter espaço."},
      {"srv.local", "22", " ", "Falta o usuário."},
      {"srv.local", "65536", "ana", "A porta precisa ser um número entre 1 e 65535."},
  };
  for (const char* botao : {"formulario-ssh-conectar", "formulario-ssh-testar"})
    for (const auto& c : casos) {
      escrever(f, "formulario-ssh-servidor", c.servidor);
      escrever(f, "formulario-ssh-porta", c.porta);
      escrever(f, "formulario-ssh-usuario", c.usuario);
      tocar(f, botao);
      EXPECT_EQ(mensagem(f), c.mensagem) << botao;
      EXPECT_TRUE(temClasseNoFormulario(achar(f, "formulario-ssh-caixa-da-mensagem"), "formulario-ssh-mensagem-erro"));
    }
  EXPECT_FALSE(fechado());
  EXPECT_TRUE(servidor.pedidos.empty());
  // Editing the server clears the message; editing the user keeps it.
  escrever(f, "formulario-ssh-usuario", "ana");
  EXPECT_FALSE(mensagem(f).empty());
  escrever(f, "formulario-ssh-servidor", "srv.local ");
  EXPECT_EQ(mensagem(f), "");

  tocar(f, "formulario-ssh-cancelar");
  ASSERT_TRUE(esperarAte([&] { return resultado.has_value(); }));
  EXPECT_FALSE(*resultado);
  EXPECT_TRUE(servidor.pedidos.empty());
}

TEST_F(FormularioSsh, ARequiredTestEnablesConnectOnlyForTheValuesItPassedWith) {
  const std::string chave = chaveNoDisco();
  GtkWidget* f = abrir({.exigirTeste = true, .pre = Servidor{"trabalho", "srv.local", 2222, "ana", chave}});
  ASSERT_NE(f, nullptr);
  ASSERT_NE(achar(f, "formulario-ssh-exigir-teste"), nullptr);
  EXPECT_TRUE(gtk_widget_is_visible(achar(f, "formulario-ssh-chave")));
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(achar(f, "formulario-ssh-chave"))), chave);
  EXPECT_FALSE(conectarLigado(f));
  EXPECT_EQ(testar(f), "✓ Conexão certa. Pode conectar.");
  EXPECT_TRUE(temClasseNoFormulario(achar(f, "formulario-ssh-caixa-da-mensagem"), "formulario-ssh-mensagem-ok"));
  EXPECT_TRUE(conectarLigado(f));
  ASSERT_EQ(servidor.pedidos.size(), 1u);
  EXPECT_EQ(servidor.pedidos[0].servidor.host, "srv.local");
  EXPECT_EQ(servidor.pedidos[0].servidor.porta, 2222);
  EXPECT_EQ(servidor.pedidos[0].chavePrivada, servidor.chaveAceita);
  EXPECT_EQ(servidor.pedidos[0].senha, std::nullopt);
  EXPECT_EQ(servidor.clientesAbertos, 0) << "the test leaves nothing open";

  // One character of any field, the password too, asks for a new test;
  // the values it passed with are enough again.
  for (const char* campo : {"formulario-ssh-senha", "formulario-ssh-usuario", "formulario-ssh-porta"}) {
    const std::string antes = gtk_entry_get_text(GTK_ENTRY(achar(f, campo)));
    escrever(f, campo, antes + "x");
    EXPECT_FALSE(conectarLigado(f)) << campo;
    escrever(f, campo, antes);
    EXPECT_TRUE(conectarLigado(f)) << campo;
  }
  tocar(f, "formulario-ssh-conectar");
  ASSERT_TRUE(esperarAte([&] { return resultado.has_value(); }));
  EXPECT_TRUE(*resultado);
  EXPECT_EQ(teste::janelaChamada("formulario_ssh"), nullptr);
  Terminal& t = Terminais::instance().de("f");
  EXPECT_TRUE(t.conectado());
  ASSERT_TRUE(t.servidor);
  EXPECT_EQ(t.servidor->host, "srv.local");
  EXPECT_EQ(t.servidor->usuario, "ana");
  EXPECT_EQ(t.servidor->porta, 2222);
}

TEST_F(FormularioSsh, AFailedTestShowsWhyAndKeepsConnectOff) {
  zerezi::ChavesConhecidas::instance().carregar(std::string(R"({"srv.local:2222":{"ssh-ed25519":"SHA256:velha"}})"));
  GtkWidget* f = abrir({.exigirTeste = true});
  ASSERT_NE(f, nullptr);
  preencher(f, "segredo");
  const auto mudou = zerezi::motivoDaFalha(
      zerezi::IdentidadeDoServidorMudou("srv.local", 2222, "ssh-ed25519", "SHA256:velha", "SHA256:AAAAprimeira"));
  EXPECT_EQ(testar(f), mudou) << "a changed server identity";
  EXPECT_FALSE(conectarLigado(f));
  EXPECT_EQ(zerezi::ChavesConhecidas::instance().guardada("srv.local", 2222, "ssh-ed25519"), "SHA256:velha");

  zerezi::ChavesConhecidas::instance().carregar(std::string(kChaveConfiavel));
  escrever(f, "formulario-ssh-senha", "errada");
  const auto recusada = base::rodar(
      zerezi::testarConexao(Servidor{"srv.local", "srv.local", 2222, "ana", std::nullopt}, {.senha = "errada"}));
  ASSERT_TRUE(recusada);
  EXPECT_EQ(testar(f), *recusada) << "a refused password reads as the test words it";
  EXPECT_TRUE(temClasseNoFormulario(achar(f, "formulario-ssh-caixa-da-mensagem"), "formulario-ssh-mensagem-erro"));
  EXPECT_FALSE(conectarLigado(f));
  EXPECT_EQ(servidor.clientesAbertos, 0);
}

TEST_F(FormularioSsh, TheSavedPasswordServesOnlyTheDestinationItWasSavedFor) {
  zerezi::Store loja(std::make_unique<teste::CofreNaMemoria>(std::make_shared<teste::CofreNaMemoria::Estado>()));
  base::rodar(loja.init(casa + "/configuracoes.json"));
  base::rodar(loja.writeSshPassword("srv.local", 2222, "ana", "segredo"));
  GtkWidget* f = abrir({.pre = Servidor{"casa", "srv.local", 2222, "ana", std::nullopt}, .store = &loja});
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(achar(f, "formulario-ssh-servidor"))), std::string("srv.local"));
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(achar(f, "formulario-ssh-porta"))), std::string("2222"));
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(achar(f, "formulario-ssh-senha"))), std::string("")) << "never shown";
  EXPECT_NE(teste::todos(f, [](GtkWidget* w) { return GTK_IS_LABEL(w) && textoDe(w) == "Senha salva neste aparelho"; })
                .size(),
            0u);
  EXPECT_EQ(gtk_entry_get_placeholder_text(GTK_ENTRY(achar(f, "formulario-ssh-senha"))),
            std::string("Digite somente para substituir"));

  // Trusted keys go by the host as written; the saved password ignores its case.
  zerezi::ChavesConhecidas::instance().carregar(std::string(
      R"({"srv.local:2222":{"ssh-ed25519":"SHA256:AAAAprimeira"},"SRV.local:2222":{"ssh-ed25519":"SHA256:AAAAprimeira"}})"));
  escrever(f, "formulario-ssh-servidor", " SRV.local ");
  EXPECT_EQ(testar(f), "✓ Conexão certa. Pode conectar.");
  EXPECT_EQ(servidor.pedidos.back().senha, "segredo");
  escrever(f, "formulario-ssh-usuario", "bia");
  testar(f);
  EXPECT_EQ(servidor.pedidos.back().senha, std::nullopt) << "another user does not get ana's password";
}

TEST_F(FormularioSsh, ThePickerFillsTheFormFromTheHomeSshFolder) {
  fs::create_directories(fs::path(casa) / ".ssh");
  std::ofstream(fs::path(casa) / ".ssh" / "config")
      << "Host trabalho\n  HostName srv.local\n  Port 2222\n  User ana\n"
         "  IdentityFile ~/.ssh/id_trabalho\nHost velho\n  HostName v.local\n";
  std::ofstream(fs::path(casa) / ".ssh" / "id_trabalho") << "-----BEGIN OPENSSH PRIVATE KEY-----\n";
  const std::string chave = (fs::path(casa) / ".ssh" / "id_trabalho").string();
  GtkWidget* f = abrir();
  ASSERT_NE(f, nullptr);

  tocar(f, "formulario-ssh-do-ssh");
  GtkWidget* painel = nullptr;
  ASSERT_TRUE(esperarAte([&] { return (painel = teste::janelaChamada("escolher_do_ssh")); }));
  auto hosts =
      teste::todos(painel, [](GtkWidget* w) { return gtk_widget_get_name(w) == std::string("escolher-do-ssh-host"); });
  ASSERT_EQ(hosts.size(), 2u);
  EXPECT_EQ(textoDe(achar(hosts[0], "escolher-do-ssh-linha")), "ana@srv.local:2222");
  EXPECT_EQ(textoDe(achar(hosts[0], "escolher-do-ssh-selo-texto")), "chave");
  EXPECT_EQ(textoDe(achar(hosts[1], "escolher-do-ssh-linha")), "v.local");
  EXPECT_EQ(textoDe(achar(hosts[1], "escolher-do-ssh-selo-texto")), "senha");
  gtk_button_clicked(GTK_BUTTON(hosts[0]));
  ASSERT_TRUE(esperarAte([&] { return gtk_widget_is_visible(achar(f, "formulario-ssh-chave")); }));
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(achar(f, "formulario-ssh-servidor"))), std::string("srv.local"));
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(achar(f, "formulario-ssh-usuario"))), std::string("ana"));
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(achar(f, "formulario-ssh-porta"))), std::string("2222"));
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(achar(f, "formulario-ssh-chave"))), chave);
  EXPECT_FALSE(gtk_editable_get_editable(GTK_EDITABLE(achar(f, "formulario-ssh-chave"))))
      << "a key path is never typed";

  // A key alone empties server and user and puts the port back at 22.
  tocar(f, "formulario-ssh-do-ssh");
  ASSERT_TRUE(esperarAte([&] { return (painel = teste::janelaChamada("escolher_do_ssh")); }));
  GtkWidget* soChave = achar(painel, "escolher-do-ssh-chave");
  ASSERT_NE(soChave, nullptr);
  EXPECT_EQ(textoDe(achar(soChave, "escolher-do-ssh-titulo")), "id_trabalho");
  gtk_button_clicked(GTK_BUTTON(soChave));
  ASSERT_TRUE(
      esperarAte([&] { return gtk_entry_get_text(GTK_ENTRY(achar(f, "formulario-ssh-servidor")))[0] == '\0'; }));
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(achar(f, "formulario-ssh-usuario"))), std::string(""));
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(achar(f, "formulario-ssh-porta"))), std::string("22"));
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(achar(f, "formulario-ssh-chave"))), chave);

  // The key goes with the test as its text, and "Não usar chave" drops it.
  servidor.chaveAceita = "-----BEGIN OPENSSH PRIVATE KEY-----\n";
  escrever(f, "formulario-ssh-servidor", "srv.local");
  escrever(f, "formulario-ssh-porta", "2222");
  escrever(f, "formulario-ssh-usuario", "ana");
  escrever(f, "formulario-ssh-senha-da-chave", "frase");
  EXPECT_EQ(testar(f), "✓ Conexão certa. Pode conectar.");
  EXPECT_EQ(servidor.pedidos.back().chavePrivada, servidor.chaveAceita);
  EXPECT_EQ(servidor.pedidos.back().senhaDaChave, "frase");
  tocar(f, "formulario-ssh-sem-chave");
  EXPECT_FALSE(gtk_widget_is_visible(achar(f, "formulario-ssh-chave")));
}

TEST_F(FormularioSsh, WithNothingInTheSshFolderThePickerOnlySaysSo) {
  GtkWidget* f = abrir();
  ASSERT_NE(f, nullptr);
  tocar(f, "formulario-ssh-do-ssh");
  ASSERT_TRUE(esperarAte([&] {
    GtkWidget* aviso = achar(janela, "aviso_texto");
    return aviso && textoDe(aviso) == "Não achei nada em ~/.ssh nesta máquina.";
  }));
  EXPECT_EQ(teste::janelaChamada("escolher_do_ssh"), nullptr);
}

TEST_F(FormularioSsh, AnotherAccountSigningInClosesTheFormAndConnectsNothing) {
  GtkWidget* f = abrir();
  ASSERT_NE(f, nullptr);
  preencher(f, "segredo");
  zerezi::AppState& estado = zerezi::NucleoDoEstado::instance();
  zerezi::ZuAccount outra;
  outra.id = "outra-conta";
  zerezi::sincronizacaoDaConta(estado).conta = outra;
  zerezi::nucleo(estado).notifyListeners();
  ASSERT_TRUE(esperarAte([&] { return resultado.has_value(); }));
  EXPECT_FALSE(*resultado);
  EXPECT_EQ(teste::janelaChamada("formulario_ssh"), nullptr);
  EXPECT_TRUE(servidor.pedidos.empty());
  EXPECT_FALSE(Terminais::instance().de("f").conectado());
  zerezi::sincronizacaoDaConta(estado).conta.reset();
  zerezi::nucleo(estado).notifyListeners();
}

TEST_F(FormularioSsh, TheTerminalViewOffersAnSshServerThatOpensTheForm) {
  GtkWidget* v = zerezi::TerminalView("f");
  gtk_box_pack_start(GTK_BOX(caixa), v, TRUE, TRUE, 0);
  gtk_widget_show_all(v);
  ASSERT_TRUE(esperarAte([&] { return gtk_widget_get_mapped(achar(v, "terminal-destino")); }));
  gtk_button_clicked(GTK_BUTTON(achar(v, "terminal-destino")));
  GtkWidget* ssh = nullptr;
  ASSERT_TRUE(esperarAte([&] { return (ssh = teste::acharNasJanelas("terminal-destino-ssh")); }));
  EXPECT_NE(teste::acharNasJanelas("terminal-destino-local"), nullptr);
  EXPECT_STREQ(gtk_widget_get_tooltip_text(ssh), "Nenhum servidor conectado");
  gtk_button_clicked(GTK_BUTTON(ssh));
  GtkWidget* f = nullptr;
  ASSERT_TRUE(esperarAte([&] { return (f = teste::janelaChamada("formulario_ssh")) && gtk_widget_get_mapped(f); }));
  preencher(f, "segredo");
  tocar(f, "formulario-ssh-conectar");
  // The view's terminal connects to what the form holds, once the form is gone.
  ASSERT_TRUE(esperarAte([&] { return servidor.pedidos.size() == 1; }));
  EXPECT_EQ(teste::janelaChamada("formulario_ssh"), nullptr);
  EXPECT_EQ(servidor.pedidos[0].servidor.host, "srv.local");
  EXPECT_EQ(servidor.pedidos[0].servidor.porta, 2222);
  EXPECT_EQ(servidor.pedidos[0].servidor.usuario, "ana");
  EXPECT_EQ(Terminais::instance().de("f").servidor->host, "srv.local");
  gtk_widget_destroy(v);
}

} // namespace
