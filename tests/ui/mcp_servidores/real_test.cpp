// The whole way a person adds a local server: the section's add button, the
// form in command mode, and the row that turns ready with the tool count the
// real stdio test server lists.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <signal.h>

#include <filesystem>
#include <fstream>

#include "tests/ui/mcp_servidores/apoio.hpp"
#include "textos/idioma.hpp"

using namespace zerezi;
using namespace std::chrono_literals;

namespace {

struct ServidorMcpReal : teste::TelaDoMcp {};

TEST_F(ServidorMcpReal, TheFormAddsTheStdioServerAndItsRowGetsReadyWithItsTools) {
  const std::filesystem::path programa = std::filesystem::path(ZEREZI_MCP_DOS_TESTES) / "mcp-server-everything";
  if (!std::filesystem::exists(programa)) GTEST_SKIP() << "run scripts/install-mcp-test.sh for " << programa;
  const std::string comando = programa.string() + " stdio";

  abrirSecao();
  gtk_button_clicked(GTK_BUTTON(w("mcp-adicionar")));
  GtkWidget* f = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (f = teste::janelaChamada("mcp-formulario")) != nullptr; }));
  gtk_entry_set_text(GTK_ENTRY(teste::achar(f, "mcp-form-nome")), "Everything");
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(teste::achar(f, "mcp-form-local")), TRUE);
  gtk_entry_set_text(GTK_ENTRY(teste::achar(f, "mcp-form-comando")), comando.c_str());
  gtk_button_clicked(GTK_BUTTON(teste::achar(f, "mcp-form-salvar")));

  ASSERT_TRUE(teste::esperarAte([&] { return linha("everything") != nullptr; }));
  const std::string sufixo = std::string(" ") + t("ferramentas");
  ASSERT_TRUE(teste::esperarAte(
      [&] { return Mcp::instance().estadoDe(*Mcp::instance().porSlug("everything")) == EstadoMcp::pronto; }, 60s))
      << subtitulo("everything");
  const std::size_t n = Mcp::instance().ferramentasDe(*Mcp::instance().porSlug("everything")).size();
  EXPECT_GT(n, 0u);
  ASSERT_TRUE(teste::esperarAte([&] { return subtitulo("everything") == std::to_string(n) + sufixo; }))
      << subtitulo("everything");
  base::rodar(Mcp::instance().fecharTodos());
}

// A ready server that crashes used to keep its row ready; now the row says
// why it ended, whole in the tooltip, and connecting again brings it back.
TEST_F(ServidorMcpReal, AServerThatDiesTurnsItsRowToTheReason) {
  const std::filesystem::path programa = std::filesystem::path(ZEREZI_MCP_DOS_TESTES) / "mcp-server-everything";
  if (!std::filesystem::exists(programa)) GTEST_SKIP() << "run scripts/install-mcp-test.sh for " << programa;
  char* pasta = g_dir_make_tmp("mcp-linha-XXXXXX", nullptr);
  const std::string pid = std::string(pasta) + "/pid";
  g_free(pasta);
  ServidorMcp s;
  s.nome = "Everything";
  s.slugFixo = "everything";
  s.comando = "echo $$ > " + pid + "; echo 'everything: vou cair' >&2; " + programa.string() + " stdio";
  Mcp::instance().servidores = {s};
  abrirSecao();
  base::rodar(Mcp::instance().conectar(s));
  ASSERT_EQ(Mcp::instance().estadoDe(s), EstadoMcp::pronto) << Mcp::instance().erroDe(s);
  int grupo = 0;
  {
    std::ifstream f(pid);
    f >> grupo;
  }
  ASSERT_GT(grupo, 0);
  kill(-grupo, SIGKILL);
  ASSERT_TRUE(teste::esperarAte([&] { return Mcp::instance().estadoDe(s) == EstadoMcp::erro; }));
  ASSERT_TRUE(teste::esperarAte([&] {
    return subtitulo("everything").rfind("O processo MCP terminou pelo sinal 9.", 0) == 0;
  })) << subtitulo("everything");
  GtkWidget* situacao = teste::achar(linha("everything"), "mcp-servidor-situacao");
  gchar* dica = gtk_widget_get_tooltip_text(situacao);
  const std::string inteira = dica ? dica : "";
  g_free(dica);
  EXPECT_NE(inteira.find("Últimas linhas de erro do servidor:"), std::string::npos) << inteira;
  EXPECT_NE(inteira.find("everything: vou cair"), std::string::npos) << inteira;

  base::rodar(Mcp::instance().conectar(s));
  EXPECT_EQ(Mcp::instance().estadoDe(s), EstadoMcp::pronto) << Mcp::instance().erroDe(s);
  base::rodar(Mcp::instance().fecharTodos());
  std::filesystem::remove_all(std::filesystem::path(pid).parent_path());
}

} // namespace

namespace {

TEST_F(ServidorMcpReal, ALocalStoreEntryInstallsOnTheYesAndSaysItWasTested) {
  const std::filesystem::path programa = std::filesystem::path(ZEREZI_MCP_DOS_TESTES) / "mcp-server-everything";
  if (!std::filesystem::exists(programa)) GTEST_SKIP() << "run scripts/install-mcp-test.sh for " << programa;
  auto entrada = item("Everything", "everything", "Testes");
  entrada.url.clear();
  entrada.comando = programa.string() + " stdio";
  entrada.plataformas = {"linux"};
  entrada.exclusivo = true;
  entrada.versaoNpm = "1.2.3";
  revisada(entrada);
  loja.itens = {entrada};
  abrirSecao();
  gtk_button_clicked(GTK_BUTTON(teste::achar(w("mcp-loja-slim-everything"), "mcp-loja-acao")));
  GtkWidget* d = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (d = teste::janelaChamada("mcp-confirmar-comando")) && gtk_widget_get_visible(d); }));
  gtk_button_clicked(GTK_BUTTON(teste::achar(d, "dialogo-botao-instalar")));
  ASSERT_TRUE(teste::esperarAte([&] { return !avisos().empty(); }, 60s));
  EXPECT_EQ(avisos().back(), t("Instalado e testado"));
  const auto s = Mcp::instance().porSlug("everything");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->nome, "Everything");
  EXPECT_EQ(s->comando, entrada.comando);
  EXPECT_TRUE(s->url.empty());
  EXPECT_TRUE(s->ligado);
  EXPECT_TRUE(s->exclusivo);
  EXPECT_EQ(s->versaoCatalogo, "1.2.3");
  EXPECT_EQ(s->timeoutFerramentaSegundos, 300);
  // Installed, it leaves the store for the list.
  ASSERT_TRUE(teste::esperarAte([&] { return linha("everything") && !w("mcp-loja-slim-everything"); }));
  base::rodar(Mcp::instance().fecharTodos());
}

} // namespace
