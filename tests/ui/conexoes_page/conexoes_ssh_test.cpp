// The connections page over a real SSH connection to the loopback OpenSSH
// server the tests start: the live state, the journal and the disconnection.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "core/lugares_trabalho/lugares_trabalho.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/chaves_conhecidas.hpp"
#include "core/terminal/cliente_libssh.hpp"
#include "core/terminal/terminal.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/servidor_ssh_de_teste.hpp"
#include "tests/ui/acoes_lateral/apoio_acoes.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/conexoes_page/conexoes_page.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;
using teste::achar;
using teste::textoDe;

class ConexoesNoSshReal : public teste::AcoesTeste {
protected:
  void SetUp() override {
    if (auto porque = teste::ServidorSshDeTeste::indisponivel()) GTEST_SKIP() << *porque;
    AcoesTeste::SetUp();
    gtk_window_resize(GTK_WINDOW(janela), 1400, 900);
    g_setenv("SHELL", "/bin/sh", true);
    Projetos::instance().usar(*store);
    base::rodar(Permissoes::instance().definir(Capacidade::terminalSsh, Permissao::permitir));
    servidor = std::make_unique<teste::ServidorSshDeTeste>();
    instalarClienteLibssh();
    ChavesConhecidas::instance().carregar(std::nullopt);
    perguntaDeIdentidade() = [](DesafioDeIdentidade) -> base::Tarefa<bool> { co_return true; };
  }
  void TearDown() override {
    if (!servidor) return;
    if (pagina) gtk_widget_destroy(pagina);
    teste::girar(30ms);
    base::rodar(Terminais::instance().fecharTodos());
    perguntaDeIdentidade() = nullptr;
    Terminal::definirAbridor(nullptr);
    servidor.reset();
    Projetos::instance().usar(*store);
    AcoesTeste::TearDown();
  }
  std::string estadoNoDetalhe() { return textoDe(achar(achar(pagina, id), "detalhe-estado")); }
  GtkWidget* noDetalhe(const char* nome) { return achar(achar(pagina, id), nome); }

  std::unique_ptr<teste::ServidorSshDeTeste> servidor;
  GtkWidget* pagina = nullptr;
  std::string id;
};

TEST_F(ConexoesNoSshReal, AConnectedTerminalShowsTheLiveStateAndDisconnectingFromThePageEndsIt) {
  const std::string chave = servidor->novaChave("ed25519");
  Projeto p;
  p.nome = "loopback";
  p.onde = OndeMora::ssh;
  p.host = "127.0.0.1";
  p.porta = servidor->porta();
  p.usuario = servidor->usuario();
  p.chave = chave;
  p.caminho = servidor->casa();
  p.dono = Projetos::esteAparelho();
  base::rodar(Projetos::instance().registrarSemAbrir(p));
  id = idDeLugarDoProjeto(Projetos::instance().porNome("loopback")->identidadeNoCatalogo());
  Terminal& t = Terminais::instance().de("conversa-ssh");
  base::rodar(t.conectar(Servidor{"loopback", "127.0.0.1", servidor->porta(), servidor->usuario(), chave}));
  ASSERT_TRUE(t.conectado());

  pagina = ConexoesPage(*estado, false);
  gtk_box_pack_start(GTK_BOX(lateral), pagina, TRUE, TRUE, 0);
  gtk_widget_show_all(janela);
  GtkWidget* linha = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (linha = achar(pagina, "lugar-" + id)) != nullptr; }));
  g_signal_emit_by_name(gtk_widget_get_parent(linha), "row-activated", linha);
  ASSERT_TRUE(teste::esperarAte([&] { return achar(pagina, id) != nullptr; }));
  EXPECT_EQ(estadoNoDetalhe(), "Conectado");
  ASSERT_NE(noDetalhe("detalhe-terminal"), nullptr);
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(noDetalhe("detalhe-conectar"))), "Desconectar");

  gtk_button_clicked(GTK_BUTTON(noDetalhe("detalhe-conectar")));
  ASSERT_TRUE(teste::esperarAte([&] { return !t.conectado(); }));
  ASSERT_TRUE(teste::esperarAte([&] { return estadoNoDetalhe() == "Desconectado"; }));
  EXPECT_EQ(noDetalhe("detalhe-terminal"), nullptr);
  // The log tab lists the session's end from the journal.
  gtk_button_clicked(GTK_BUTTON(noDetalhe("detalhe-aba-3")));
  const auto textos = teste::todos(achar(pagina, id), [](GtkWidget* w) {
    return GTK_IS_LABEL(w) && g_strcmp0(gtk_widget_get_name(w), "evento-texto") == 0;
  });
  ASSERT_FALSE(textos.empty());
  EXPECT_EQ(textoDe(textos.front()), "Sessão desconectada");
}

} // namespace
} // namespace zerezi
