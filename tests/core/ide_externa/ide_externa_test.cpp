#include "core/ide_externa/ide_externa.hpp"

#include <gtest/gtest.h>
#include <glib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;

// A PATH of fake editors: each writes its arguments, one per line, into
// "<nome>.args" beside it, so the test sees exactly what it received.
class IdeExternaTest : public ::testing::Test {
protected:
  void SetUp() override {
    char* p = g_dir_make_tmp("ide-XXXXXX", nullptr);
    pasta_ = p;
    g_free(p);
    fs::create_directories(pasta_ / "bin");
    fs::create_symlink("/usr/bin/which", pasta_ / "bin" / "which");
    pathAntigo_ = g_getenv("PATH");
    g_setenv("PATH", (pasta_ / "bin").c_str(), TRUE);
  }
  void TearDown() override {
    g_setenv("PATH", pathAntigo_.c_str(), TRUE);
    std::error_code e;
    fs::remove_all(pasta_, e);
  }
  void editor(const std::string& nome) {
    const fs::path f = pasta_ / "bin" / nome;
    teste::escreverArquivo(f.string(), "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.tmp\"\n"
                                       "/bin/mv \"$0.args.tmp\" \"$0.args\"\n");
    fs::permissions(f, fs::perms::owner_all);
  }
  fs::path pasta_;
  std::string pathAntigo_;
};

TEST_F(IdeExternaTest, FindsTheInstalledEditorsInOrderWithTheirFallbackNames) {
  EXPECT_TRUE(base::rodar(IdeExternas::detectar()).empty()) << "no editor installed";
  for (const char* n : {"idea.sh", "sublime_text", "code", "zed"}) editor(n);
  // Not executable by anyone: `which` skips it.
  teste::escreverArquivo((pasta_ / "bin" / "cursor").string(), "x");
  const auto ides = base::rodar(IdeExternas::detectar());
  std::vector<std::string> achados;
  for (const auto& i : ides) achados.push_back(i.id + "=" + fs::path(i.executavel).filename().string());
  EXPECT_EQ(achados, (std::vector<std::string>{"vscode=code", "zed=zed", "sublime=sublime_text", "jetbrains=idea.sh"}));
  EXPECT_EQ(ides.front().executavel, (pasta_ / "bin" / "code").string());
  EXPECT_EQ(ides.front().nome, "Visual Studio Code");
}

TEST(IdeExternaArgumentos, BuildsEachEditorsCommandLine) {
  const IdeExterna comOpcoes{"vscode", "Visual Studio Code", "/usr/bin/code", true};
  const IdeExterna semOpcoes{"sublime", "Sublime Text", "/usr/bin/subl", false};
  struct Caso {
    const IdeExterna& ide;
    std::string arquivo;
    std::vector<std::string> esperado;
  } casos[] = {
      {comOpcoes, "/p/src/a.c", {"--reuse-window", "/p", "--goto", "/p/src/a.c"}},
      {comOpcoes, "  ", {"--reuse-window", "/p"}},
      {comOpcoes, "", {"--reuse-window", "/p"}},
      {semOpcoes, "/p/src/a.c", {"/p", "/p/src/a.c"}},
      {semOpcoes, "", {"/p"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.ide.id + " '" + c.arquivo + "'");
    EXPECT_EQ(c.ide.argumentosPara(c.arquivo, "/p"), c.esperado);
  }
}

// Paths reach the editor as single arguments: no shell splits or runs them.
TEST_F(IdeExternaTest, StartsTheEditorWithEachPathAsOneArgument) {
  editor("code");
  editor("subl");
  const auto ides = base::rodar(IdeExternas::detectar());
  ASSERT_EQ(ides.size(), 2u);
  const std::string pasta = (pasta_ / "meu projeto").string();
  const std::string arquivo = pasta + "/a b;touch $(echo PWNED) `x`.c";
  struct Caso {
    std::size_t indice;
    std::string nome, esperado;
  } casos[] = {
      {0, "code", "--reuse-window\n" + pasta + "\n--goto\n" + arquivo + "\n"},
      {1, "subl", pasta + "\n" + arquivo + "\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    ides[c.indice].abrir(arquivo, pasta);
    const std::string saida = (pasta_ / "bin" / (c.nome + ".args")).string();
    ASSERT_TRUE(teste::esperarAte([&] { return fs::exists(saida); }));
    EXPECT_EQ(teste::lerArquivo(saida), c.esperado);
  }
  EXPECT_FALSE(fs::exists(pasta_ / "PWNED"));
  const IdeExterna quebrada{"zed", "Zed", (pasta_ / "nao-existe").string(), false};
  EXPECT_THROW(quebrada.abrir("", pasta), std::runtime_error);
}

} // namespace
} // namespace zerezi
