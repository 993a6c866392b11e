// What a person does first with a companion, over start-up's wiring and the
// fake account service: "Criar sua Dazudir" under "Novo chat", a name and
// "Em todo o sistema" in the personalise dialog, the new row opened into its
// conversation with the welcome card, the panel and the floating mascot; then
// the window goes behind another and the mascot becomes the bundle's real
// desktop process, which ends when the window comes back. Signed out, the
// rows are gone.
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/gerenciador_de_janelas.hpp"
#include "app/janela/navegador.hpp"
#include "base/tarefa.hpp"
#include "data/banco/db.hpp"
#include "dazudirs/conversa_da_conta.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "dazudirs/integracoes_nativas.hpp"
#include "dazudirs/mascote_desktop.hpp"
#include "dazudirs/presenca.hpp"
#include "dazudirs/registros.hpp"
#include "dazudirs/telas/fonte_dos_alertas.hpp"
#include "dazudirs/telas/flutuante.hpp"
#include "inicio/arranque_privado.hpp"
#include "motor/canal.hpp"
#include "motor/mensageiro.hpp"
#include "motor/vista.hpp"
#include "plataforma/plugins.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/dazudirs/comum/motor_na_conta.hpp"
#include "tests/fakes/dazudirs_na_conta.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/chat/chat_page.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

namespace estrada_da_dazudir_teste {
namespace {

using namespace std::chrono_literals;
using teste::naTela;
namespace fs = std::filesystem;

GtkWidget* esperar(const std::string& nome) {
  GtkWidget* x = teste::esperarNaTela(nome);
  EXPECT_NE(x, nullptr) << nome;
  return x;
}

void clicar(const std::string& nome) { ASSERT_TRUE(teste::clicarNaTela(nome)) << nome; }

// The process's command line, one argument per entry; empty once it is gone.
std::vector<std::string> linhaDeComando(int pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  const std::string tudo((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::vector<std::string> r;
  std::string atual;
  for (char c : tudo) {
    if (c) {
      atual += c;
    } else {
      r.push_back(std::move(atual));
      atual.clear();
    }
  }
  return r;
}

std::string lerArquivo(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

bool emFrente(GtkWidget* janela) { return gtk_window_has_toplevel_focus(GTK_WINDOW(janela)); }

class EstradaDaDazudir : public teste::EstadoTeste, public teste_dazudirs::MotorNaConta {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

  void SetUp() override {
    teste::EstadoTeste::SetUp();
    // Companion conversations are written through the process's database:
    // the state reads that same one, as in the application.
    estado.reset();
    base::rodar(db->fechar());
    db.reset();
    estado = std::make_unique<zerezi::AppState>(*store, zerezi::Db::instance());
    zerezi::Idioma::aplicar("pt");
    entrarComo("a", "Ana", "ana@exemplo.com");
    // A configured provider: without one the chat asks for it before any welcome.
    adicionarProvedorDaConta(servico.endereco());
    nuvem.conta(fakes::DazudirsNaConta::kChave);
    entrar();
    zerezi::PresencaDasDazudirs::instance().esquecer();

    gchar* p = g_dir_make_tmp("estrada-dazudir-XXXXXX", nullptr);
    ASSERT_NE(p, nullptr);
    pasta = p;
    g_free(p);
    auto& mascote = zerezi::MascoteDesktop::instance();
    const char* bundle = g_getenv("ZEREZI_BUNDLE");
    mascote.executavel = std::string(bundle ? bundle : "build/bundle") + "/desktop_host";
    mascote.pasta = pasta;
    mascote.ambiente = {{"XDG_DATA_HOME", pasta}, {"HOME", pasta}, {"NO_AT_BRIDGE", "1"}};

    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(janela, "janela-principal");
    gtk_window_set_default_size(GTK_WINDOW(janela), 1600, 1000);
    pilha = std::make_unique<zerezi::PilhaDePaginas>();
    gtk_container_add(GTK_CONTAINER(janela), pilha->widget());
    zerezi::Navegador::definirRaiz(pilha.get());

    // The window-management plug-in over the main window, as the host
    // registers it: its focus changes reach the window's listeners.
    auto [nativo, app] = motor::Mensageiro::par();
    zerezi::GerenciadorDeJanelas::instance().usarMensageiro(app);
    plataforma::registrarGerenciadorDeJanelas(motor::Registrador("gerenciador_de_janelas", nativo, pilha->widget()));

    // The companions' part of start-up, in its order.
    namespace arranque = zerezi::arranque;
    arranque::ligarMascoteDoDesktop(*estado);
    arranque::darGanchosAsDazudirs(*estado);
    zerezi::ligarAlertasEHumorDasDazudirs(*estado);
    zerezi::DazudirsEstado::instance().instalarPreferencias();
    arranque::darGanchosAConversaDaDazudir(*estado);
    zerezi::DazudirsEstado::instance().ligar();

    pilha->empilhar(zerezi::ChatPage(*estado));
    gtk_widget_show_all(janela);
    gtk_window_present(GTK_WINDOW(janela));
  }

  void TearDown() override {
    GList* tops = gtk_window_list_toplevels();
    std::vector<GtkWidget*> outras;
    for (GList* l = tops; l; l = l->next)
      if (GTK_WIDGET(l->data) != janela && gtk_widget_get_visible(GTK_WIDGET(l->data)) &&
          gtk_window_get_window_type(GTK_WINDOW(l->data)) == GTK_WINDOW_TOPLEVEL)
        outras.push_back(GTK_WIDGET(l->data));
    g_list_free(tops);
    for (GtkWidget* o : outras) gtk_widget_destroy(o);
    base::rodar(zerezi::MascoteDesktop::instance().ligar(false));
    if (janela) gtk_widget_destroy(std::exchange(janela, nullptr));
    teste::esvaziar();
    zerezi::Navegador::definirRaiz(nullptr);
    pilha.reset();
    zerezi::conversa_da_conta::usar({});
    sair();
    estado.reset();
    base::rodar(zerezi::Db::instance().fechar());
    teste::EstadoTeste::TearDown();
    std::error_code ec;
    fs::remove_all(pasta, ec);
  }

  std::unique_ptr<zerezi::PilhaDePaginas> pilha;
  GtkWidget* janela = nullptr;
  std::string pasta;
  zerezi::DazudirsEstado& motor = zerezi::DazudirsEstado::instance();
};

TEST_F(EstradaDaDazudir, MadeFromTheSidebarOpenedAndOnTheDesktopWhileTheWindowIsBehind) {
  auto& mascote = zerezi::MascoteDesktop::instance();
  auto& ligacao = zerezi::LigacaoDoDesktop::instance();
  ASSERT_TRUE(teste::esperarAte([&] { return motor.sincronizada; }, 20s)) << "the engine loads the account";
  ASSERT_TRUE(teste::esperarAte([&] { return emFrente(janela); }, 10s)) << "the main window starts in front";

  // No companion yet: the sidebar offers one under "Novo chat".
  GtkWidget* criar = esperar("dazudir-criar");
  ASSERT_NE(criar, nullptr);
  EXPECT_NE(teste::textoDe(teste::todos(criar, [](GtkWidget* w) { return GTK_IS_LABEL(w); }).at(0)).find(
                "Criar sua Dazudir"),
            std::string::npos);
  clicar("dazudir-criar");

  // The personalise dialog: a name, then "Em todo o sistema" on "Presença".
  GtkWidget* nome = esperar("dazudir-nome");
  ASSERT_NE(nome, nullptr);
  gtk_entry_set_text(GTK_ENTRY(nome), " Lua ");
  GtkWidget* abas = esperar("dazudir-abas");
  ASSERT_NE(abas, nullptr);
  GtkWidget* abaPresenca = teste::achar(abas, "dazudir-aba-presenca");
  ASSERT_NE(abaPresenca, nullptr);
  gtk_notebook_set_current_page(GTK_NOTEBOOK(abas), gtk_notebook_page_num(GTK_NOTEBOOK(abas), abaPresenca));
  GtkWidget* modo = esperar("dazudir-presenca");
  ASSERT_NE(modo, nullptr);
  ASSERT_TRUE(gtk_combo_box_set_active_id(GTK_COMBO_BOX(modo), "sistema"));
  EXPECT_NE(esperar("dazudir-notas-do-sistema"), nullptr);
  clicar("dazudir-salvar");
  ASSERT_TRUE(teste::esperarAte([] { return naTela("dazudir-nome") == nullptr; }, 20s)) << "the dialog closes";

  // The service holds the companion with its name and look; the sidebar lists it.
  ASSERT_EQ(motor.dazudirs.size(), 1u);
  const zerezi::Dazudir lua = motor.dazudirs[0];
  const nlohmann::json* naConta = nuvem.dazudir(lua.id);
  ASSERT_NE(naConta, nullptr);
  EXPECT_EQ((*naConta)["nome"], "Lua");
  ASSERT_TRUE(naConta->contains("aparencia"));
  EXPECT_EQ((*naConta)["aparencia"]["id"], lua.aparencia.id);
  EXPECT_FALSE(lua.aparencia.id.empty());
  EXPECT_EQ(zerezi::PresencaDasDazudirs::instance().ler("a", lua.id).modo, zerezi::ModoDePresenca::sistema);
  GtkWidget* linha = esperar("dazudir-item-" + lua.id);
  ASSERT_NE(linha, nullptr);
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(linha)), "Lua");
  EXPECT_TRUE(teste::esperarAte([] { return naTela("dazudir-criar") == nullptr; }));

  // Opened: its conversation, with the welcome card, its panel and the floating mascot.
  clicar("dazudir-item-" + lua.id);
  ASSERT_TRUE(teste::esperarAte(
      [&] {
        const auto& atual = zerezi::nucleo(*estado).current;
        return atual && motor.daConversa(atual->id()) && motor.daConversa(atual->id())->id == lua.id;
      },
      20s))
      << "the companion's conversation is the open one";
  EXPECT_NE(esperar("dazudir-boas-vindas"), nullptr);
  EXPECT_NE(esperar("dazudir-painel-ao-lado"), nullptr);
  GtkWidget* area = esperar("mascote-flutuante-area");
  ASSERT_NE(area, nullptr);
  EXPECT_NE(esperar("mascote-flutuante"), nullptr);
  EXPECT_EQ(zerezi::mascote_flutuante::dazudirMostrada(area), lua.id);
  ASSERT_TRUE(teste::esperarAte([&] { return ligacao.modoAtual() == "desktop-interno"; }, 10s)) << ligacao.modoAtual();
  EXPECT_FALSE(mascote.rodando());
  teste::girar(300ms);
  teste::fotografar(janela, "ZEREZI_FOTOS", "dazudir-no-chat.png");

  // Another window takes the front: the mascot becomes the bundle's process.
  GtkWidget* outra = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(outra, "outra-janela");
  gtk_window_set_default_size(GTK_WINDOW(outra), 300, 200);
  gtk_widget_show_all(outra);
  gtk_window_present(GTK_WINDOW(outra));
  ASSERT_TRUE(teste::esperarAte([&] { return !emFrente(janela); }, 10s)) << "the main window lost the focus";
  ASSERT_TRUE(teste::esperarAte([&] { return mascote.rodando(); }, 20s)) << ligacao.modoAtual();
  EXPECT_EQ(ligacao.modoAtual(), "desktop");
  const int pid = mascote.pid();
  ASSERT_GT(pid, 0);
  ASSERT_NE(mascote.arquivos(), nullptr);
  const std::string registro = mascote.arquivos()->log();
  // Just after the spawn the child may still be inside exec, its arguments not yet in place.
  std::vector<std::string> argumentos;
  teste::esperarAte([&] { return (argumentos = linhaDeComando(pid)).size() >= 2; }, 5s);
  ASSERT_GE(argumentos.size(), 2u) << "the mascot process ended at once:\n" << lerArquivo(registro);
  EXPECT_EQ(fs::path(argumentos[0]).filename(), "desktop_host");
  EXPECT_EQ(argumentos[1], "--zerezi-mascote=" + mascote.arquivos()->caminho());
  const auto dados = mascote.arquivos()->ler();
  ASSERT_TRUE(dados.is_object()) << "the data file is written before the process starts";
  EXPECT_EQ(dados.value("dazudirId", ""), lua.id) << dados.dump();
  EXPECT_EQ(dados.value("nome", ""), "Lua");
  EXPECT_EQ(dados["aparencia"].value("id", ""), lua.aparencia.id);
  // The process shows its window and stays up on the heartbeat.
  EXPECT_TRUE(
      teste::esperarAte([&] { return lerArquivo(registro).find("mostrarSemFoco") != std::string::npos; }, 20s))
      << "the mascot process logged every start-up step:\n"
      << lerArquivo(registro);
  teste::girar(1500ms);
  EXPECT_TRUE(mascote.rodando());
  EXPECT_FALSE(linhaDeComando(pid).empty());

  // Back in front: the desktop process ends, the floating one stays inside.
  gtk_widget_destroy(outra);
  gtk_window_present(GTK_WINDOW(janela));
  ASSERT_TRUE(teste::esperarAte([&] { return emFrente(janela); }, 10s));
  ASSERT_TRUE(teste::esperarAte([&] { return !mascote.rodando(); }, 20s)) << ligacao.modoAtual();
  EXPECT_EQ(ligacao.modoAtual(), "desktop-interno");
  EXPECT_FALSE(fs::exists("/proc/" + std::to_string(pid))) << "the child is ended and reaped";
  EXPECT_EQ(zerezi::mascote_flutuante::dazudirMostrada(area), lua.id);
  EXPECT_NE(naTela("mascote-flutuante"), nullptr);

  // Signed out: the companion rows are gone, and so is the mascot. This is
  // what signing out does to the state; the guest start that follows it
  // needs the real service.
  zerezi::sincronizacaoDaConta(*estado).conta.reset();
  conta.clear();
  estado->notifyListeners();
  EXPECT_TRUE(teste::esperarAte([&] { return naTela("dazudir-item-" + lua.id) == nullptr; }, 20s));
  EXPECT_EQ(naTela("dazudir-criar"), nullptr);
  EXPECT_TRUE(teste::esperarAte([] { return naTela("mascote-flutuante") == nullptr; }, 10s));
  EXPECT_EQ(ligacao.modoAtual(), "desligado");
}

} // namespace
} // namespace estrada_da_dazudir_teste
