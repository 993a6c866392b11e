// "Ferramentas do sistema" opened from the settings, over programs that are
// really run: a PATH of the test's own where only some of them exist.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "app/ambiente/ambiente.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/ui/ajustes/janela_dos_ajustes.hpp"
#include "ui/ferramentas_sistema/ferramentas_sistema_page.hpp"

using namespace zerezi;

namespace {

namespace fs = std::filesystem;

struct PaginaDasFerramentasTest : teste::JanelaDosAjustes {
  void SetUp() override {
    JanelaDosAjustes::SetUp();
    instalarPaginaDeFerramentasDoSistema();
    std::string modelo = (std::filesystem::temp_directory_path() / "zerezi-ferramentas-XXXXXX").string();
    bin = g_mkdtemp(modelo.data());
    pathAntigo = g_getenv("PATH");
    g_setenv("PATH", bin.c_str(), TRUE);
    Ambiente::instance().esquecer();
    programa("git", "git version 9.9.9");
  }
  void TearDown() override {
    g_setenv("PATH", pathAntigo.c_str(), TRUE);
    Ambiente::instance().esquecer();
    fs::remove_all(bin);
    JanelaDosAjustes::TearDown();
  }
  void programa(const std::string& nome, const std::string& versao) {
    teste::escreverArquivo(bin + "/" + nome, "#!/bin/sh\necho '" + versao + "'\n");
    fs::permissions(bin + "/" + nome, fs::perms::owner_all);
  }
  std::string texto(const std::string& nome) { return w(nome) ? teste::textoDe(w(nome)) : "(nenhum)"; }
  // Clicks `botao` and reads what it copied. Other programs on the test
  // display take the clipboard at any moment, so the text counts only if this
  // program still owns the clipboard once it is read; if not, the click is
  // made again after a pause of random length, so that two programs copying
  // in step fall out of it.
  std::optional<std::string> copiadoAoClicar(const std::string& botao) {
    GdkDisplay* tela = gdk_display_get_default();
    // Another program's window the process has met comes back too, as a
    // foreign one.
    auto nosso = [&] {
      GdkWindow* dono = gdk_selection_owner_get_for_display(tela, GDK_SELECTION_CLIPBOARD);
      return dono && gdk_window_get_window_type(dono) != GDK_WINDOW_FOREIGN;
    };
    for (int tentativa = 0; tentativa < 10; ++tentativa) {
      if (tentativa > 0) teste::girar(std::chrono::milliseconds(g_random_int_range(20, 400)));
      clicar(botao);
      if (!nosso()) continue;
      gchar* lido = gtk_clipboard_wait_for_text(gtk_clipboard_get_for_display(tela, GDK_SELECTION_CLIPBOARD));
      const std::optional<std::string> copiado = lido ? std::optional<std::string>(lido) : std::nullopt;
      g_free(lido);
      if (nosso()) return copiado;
    }
    return std::nullopt;
  }
  std::string bin, pathAntigo;
};

TEST_F(PaginaDasFerramentasTest, ShowsWhatIsInstalledAndHowToGetTheRest) {
  abrir("conta", 1200);
  clicar("ajustes-desktop-Ferramentas do sistema");
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("ferramentas_sistema_page"); }));
  ASSERT_TRUE(teste::esperarAte([&] { return w("ferramenta-git") != nullptr; }));
  EXPECT_EQ(texto("ferramentas-faltando"), "Faltam 5 programas.");
  EXPECT_EQ(texto("ferramenta-git-detalhe"), "git version 9.9.9");
  EXPECT_EQ(w("ferramenta-git-resolver"), nullptr) << "an installed program offers nothing to do";
  EXPECT_EQ(texto("ferramenta-gh-detalhe"), "Abrir PR e mexer no GitHub sem sair do terminal.");

  struct Caso {
    const char* programa;
    const char* comando;
  } casos[] = {
      {"docker", "sudo apt install docker.io"},
      {"python3", "sudo apt install python3 python3-pip"},
      {"gh", "sudo apt install gh"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.programa);
    const std::string botao = std::string("ferramenta-") + c.programa + "-resolver";
    EXPECT_EQ(texto(botao), "Copiar comando");
    EXPECT_EQ(copiadoAoClicar(botao), std::optional<std::string>(c.comando));
  }

  // Installed meanwhile: "Conferir de novo" runs every program again.
  programa("gh", "gh version 2.0");
  for (const char* n : {"node", "npm", "python3"}) programa(n, std::string(n) + " 1.0");
  clicar("ferramentas-conferir");
  ASSERT_TRUE(teste::esperarAte([&] { return texto("ferramenta-gh-detalhe") == "gh version 2.0"; }));
  EXPECT_EQ(texto("ferramentas-faltando"), "Falta 1 programa.");
  programa("docker", "Docker version 1.0");
  clicar("ferramentas-conferir");
  ASSERT_TRUE(teste::esperarAte([&] { return texto("ferramenta-docker-detalhe") == "Docker version 1.0"; }));
  EXPECT_EQ(w("ferramentas-faltando"), nullptr) << "nothing missing, no notice";
  EXPECT_TRUE(gtk_widget_get_sensitive(w("ferramentas-conferir")));
}

// The languages without a language server on this PATH, each with what to
// install; one installed meanwhile leaves the list at the next look.
TEST_F(PaginaDasFerramentasTest, ListsTheMissingLanguageServersWithHowToInstallThem) {
  programa("clangd", "clangd version 1");
  abrir("conta", 1200);
  clicar("ajustes-desktop-Ferramentas do sistema");
  ASSERT_TRUE(teste::esperarAte([&] { return w("servidores-de-linguagem") != nullptr; }));
  EXPECT_EQ(w("servidor-ausente-C/C++"), nullptr) << "clangd is there";
  EXPECT_EQ(texto("servidor-ausente-Python"), "Python: nenhum servidor de linguagem instalado. Instale "
                                              "pyright-langserver ou pylsp (npm install -g pyright; pip install "
                                              "python-lsp-server).");
  EXPECT_NE(w("servidor-ausente-Go"), nullptr);
  EXPECT_EQ(texto("ferramentas-faltando"), "Faltam 5 programas.") << "the tools' count is the tools' alone";
  programa("pyright-langserver", "pyright 1");
  clicar("ferramentas-conferir");
  ASSERT_TRUE(teste::esperarAte([&] { return w("servidores-de-linguagem") && !w("servidor-ausente-Python"); }));
  EXPECT_NE(w("servidor-ausente-Go"), nullptr);
}

TEST(FerramentasDoSistema, InstallHintsAreTheLinuxCommands) {
  EXPECT_EQ(comoInstalarFerramenta("git"), "sudo apt install git");
  EXPECT_EQ(comoInstalarFerramenta("node"), "sudo apt install nodejs npm");
  EXPECT_EQ(comoInstalarFerramenta("outro"), "");
}

} // namespace
