// The remote search commands (run here by a real shell over a temporary
// tree, so their quoting is tried, not read), the find terms of a name
// pattern, the walk's file pattern and the hit's line.
#include <gtest/gtest.h>

#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "base/processo.hpp"
#include "base/regex.hpp"
#include "core/ferramentas/busca/busca_de_arquivos.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;

class ComandosDaBusca : public ::testing::Test {
protected:
  void SetUp() override {
    std::string modelo = (std::filesystem::temp_directory_path() / "busca-XXXXXX").string();
    raiz_ = g_mkdtemp(modelo.data());
    escrever("a.txt", "linha -x\nit's here\n$(touch invadido)\n");
    escrever("src/b.md", "um '; touch invadido; ' dois\n");
    escrever("src/fundo/c.md", "nada\n");
    escrever("src/fundo/Pods/d.md", "it's here\n");
    escrever("node_modules/e.txt", "it's here\n");
    escrever("lib/node_modules/f.txt", "it's here\n");
  }
  void TearDown() override { fs::remove_all(raiz_); }

  void escrever(const std::string& relativo, const std::string& conteudo) {
    fs::create_directories((fs::path(raiz_) / relativo).parent_path());
    std::ofstream(fs::path(raiz_) / relativo, std::ios::binary) << conteudo;
  }

  // The command as the SSH host's shell would run it, in the tree's root.
  std::set<std::string> rodar(const std::string& comando) {
    auto r = base::rodar(base::executarProcesso({"sh", "-c", comando}, {.entrada = {}, .diretorio = raiz_, .ambiente = {}}));
    std::set<std::string> linhas;
    std::istringstream in(r.saida);
    for (std::string l; std::getline(in, l);) linhas.insert(l);
    EXPECT_FALSE(fs::exists(fs::path(raiz_) / "invadido")) << comando;
    return linhas;
  }

  std::string raiz_;
};

TEST_F(ComandosDaBusca, TheRemoteContentSearchTakesTheModelsTextLiterallyAndSkipsGeneratedFolders) {
  EXPECT_EQ(comandoDeBuscaNoServidor(false, 900, "*.md", false, "x"),
            "timeout 60 grep -rnIFi --exclude-dir='.git' --exclude-dir='.dart_tool' --exclude-dir='.gradle' "
            "--exclude-dir='.idea' --exclude-dir='.next' --exclude-dir='build' --exclude-dir='dist' "
            "--exclude-dir='node_modules' --exclude-dir='target' --exclude-dir='.cache' --exclude-dir='.npm' "
            "--exclude-dir='.npm-global' --exclude-dir='.pub-cache' --exclude-dir='.local' --exclude-dir='.cargo' "
            "--exclude-dir='.rustup' --exclude-dir='.nvm' --exclude-dir='.venv' --exclude-dir='venv' "
            "--exclude-dir='__pycache__' --exclude-dir='vendor' --exclude-dir='Pods' --exclude-dir='.terraform' "
            "--exclude-dir='.zerezi-snapshots' --exclude-dir='.zerezi-trash' --include='*.md' -- 'x' . 2>/dev/null | "
            "head -n 500");
  struct Caso {
    bool diferenciar;
    int limite;
    std::string padrao;
    bool regex;
    std::string texto;
    std::set<std::string> esperado;
  };
  const std::vector<Caso> casos{
      // Quotes, a leading dash and a command substitution are searched as text.
      {true, 100, "", false, "it's", {"./a.txt:2:it's here"}},
      {true, 100, "", false, "-x", {"./a.txt:1:linha -x"}},
      {true, 100, "", false, "$(touch invadido)", {"./a.txt:3:$(touch invadido)"}},
      {true, 100, "*.md", false, "'; touch invadido; '", {"./src/b.md:1:um '; touch invadido; ' dois"}},
      {false, 100, "", true, "^IT.S", {"./a.txt:2:it's here"}},
      {true, 100, "", true, "^IT.S", {}},
      {true, 0, "", false, "e", {"./a.txt:2:it's here"}},
  };
  for (const auto& c : casos) {
    auto linhas = rodar(comandoDeBuscaNoServidor(c.diferenciar, c.limite, c.padrao, c.regex, c.texto));
    // grep's walk order is the file system's; with limite 0 (clamped to 1) any one line will do.
    if (c.limite == 0) EXPECT_EQ(linhas.size(), 1u) << c.texto;
    else EXPECT_EQ(linhas, c.esperado) << c.texto;
  }
}

TEST(BuscaDeArquivos, TheWalksFilePatternMatchesWholeRelativePathsIgnoringCase) {
  struct Caso {
    const char* padrao;
    const char* caminho;
    bool casa;
  };
  const Caso casos[] = {
      {"*.ts", "a.ts", true},          {"*.ts", "src/a.ts", false},      {"**/*.ts", "a.ts", true},
      {"**/*.ts", "src/x/a.TS", true}, {"src/**", "src/x/y", true},      {"src\\*.ts", "src/a.ts", true},
      {"?.md", "b.md", true},          {"?.md", "bb.md", false},         {"[a].md", "[a].md", true},
      {"[a].md", "a.md", false},       {"a+b.txt", "a+b.txt", true},     {"a+b.txt", "aab.txt", false},
  };
  for (const auto& c : casos)
    EXPECT_EQ(base::Regex(ferramentas::_regexDeGlob(c.padrao), {.ignorarCaixa = true}).testar(c.caminho), c.casa)
        << c.padrao << " " << c.caminho;
}

TEST(BuscaDeArquivos, PathsAreShownBelowTheSearchFolderAndLinesAreCut) {
  EXPECT_EQ(ferramentas::_relativoNaBusca("/p/src/a.txt", "/p/"), "src/a.txt");
  EXPECT_EQ(ferramentas::_relativoNaBusca("C:\\p\\a.txt", "C:\\p"), "a.txt");
  EXPECT_EQ(ferramentas::_relativoNaBusca("/pasta/a.txt", "/p"), "/pasta/a.txt");
  EXPECT_EQ(busca::linhaDoAchado("abc \t\r"), "abc");
  EXPECT_EQ(busca::linhaDoAchado(std::string(700, 'x')), std::string(600, 'x') + "…");
  // Characters, not bytes.
  std::string acentos;
  for (int i = 0; i < 600; ++i) acentos += "ã";
  EXPECT_EQ(busca::linhaDoAchado(acentos), acentos);
  EXPECT_EQ(busca::linhaDoAchado(acentos + "b"), acentos + "…");
}

TEST(BuscaDeArquivos, RipgrepsArgumentsKeepTheTextAfterTheDoubleDash) {
  PedidoDeBusca p;
  p.texto = "--files";
  p.padraoArquivo = "*.md";
  const auto a = busca::argumentosDoRg(p);
  ASSERT_GE(a.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(a.end() - 3, a.end()), (std::vector<std::string>{"--", "--files", "."}));
  EXPECT_NE(std::find(a.begin(), a.end(), "--fixed-strings"), a.end());
  EXPECT_EQ(std::find(a.begin(), a.end(), "--ignore-case"), a.end());
  EXPECT_NE(std::find(a.begin(), a.end(), "!**/node_modules/**"), a.end());
  EXPECT_EQ(*(std::find(a.begin(), a.end(), "*.md") - 1), "--glob");
}

} // namespace
} // namespace zerezi
