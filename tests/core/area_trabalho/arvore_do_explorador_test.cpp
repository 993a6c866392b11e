#include <gtest/gtest.h>

#include "core/area_trabalho/arvore_do_explorador.hpp"

using namespace zerezi;
using namespace zerezi::explorador;

namespace {

ItemArquivo pastaDaArvore(const std::string& caminho) {
  return {.nome = caminho.substr(caminho.find_last_of('/') + 1), .caminho = caminho, .pasta = true};
}
ItemArquivo arquivoDaArvore(const std::string& caminho) {
  return {.nome = caminho.substr(caminho.find_last_of('/') + 1), .caminho = caminho, .pasta = false};
}

std::string mostrar(const std::vector<LinhaDaArvore>& linhas) {
  std::string r;
  for (const auto& l : linhas)
    r += std::string(l.profundidade * 2, ' ') + l.item.nome + (l.aberta ? "/-" : l.item.pasta ? "/+" : "") +
         (l.carregando ? "…" : "") + "\n";
  return r;
}

// /p: src/ (main.cpp, util/ (Helper.hpp)), .git/, build/, node_modules (a file), README.md
Listagens listagensDaArvore() {
  return {
      {"/p",
       {pastaDaArvore("/p/src"), pastaDaArvore("/p/.git"), pastaDaArvore("/p/build"), arquivoDaArvore("/p/node_modules"),
        arquivoDaArvore("/p/README.md")}},
      {"/p/src", {pastaDaArvore("/p/src/util"), arquivoDaArvore("/p/src/main.cpp")}},
      {"/p/src/util", {arquivoDaArvore("/p/src/util/Helper.hpp")}},
      {"/p/.git", {arquivoDaArvore("/p/.git/HEAD")}},
  };
}

} // namespace

TEST(ArvoreDoExplorador, RowsFollowExpansionHideBuildFoldersAndTheFilterSearchesEveryListedFolder) {
  const auto filhos = listagensDaArvore();
  struct Caso {
    const char* oque;
    std::set<std::string> abertas, carregando;
    const char* filtro;
    const char* linhas;
  };
  const Caso casos[] = {
      {"collapsed", {}, {}, "", "src/+\nnode_modules\nREADME.md\n"},
      {"one open", {"/p/src"}, {}, "", "src/-\n  util/+\n  main.cpp\nnode_modules\nREADME.md\n"},
      {"a folder being listed", {"/p/src", "/p/src/util"}, {"/p/src/util"}, "",
       "src/-\n  util/-…\n    Helper.hpp\n  main.cpp\nnode_modules\nREADME.md\n"},
      {"filter goes below closed folders", {}, {}, "helper", "src/+\n  util/+\n    Helper.hpp\n"},
      {"a folder matching by name brings no unmatched content", {}, {}, "util", "src/+\n  util/+\n"},
      {"hidden folders stay hidden from the filter", {}, {}, "head", ""},
      {"nothing matches", {"/p/src"}, {}, "zzz", ""},
  };
  for (const auto& c : casos)
    EXPECT_EQ(mostrar(linhasDaArvore("/p", filhos, c.abertas, c.carregando, c.filtro)), c.linhas) << c.oque;
}

TEST(ArvoreDoExplorador, AncestorsAndBreadcrumbsRunFromTheRootDown) {
  EXPECT_EQ(ancestraisDaPasta("/p/", "/p/src/util"), (std::vector<std::string>{"/p", "/p/src", "/p/src/util"}));
  EXPECT_EQ(ancestraisDaPasta("/p", "/p"), (std::vector<std::string>{"/p"}));
  EXPECT_EQ(ancestraisDaPasta("/p", "/pq/x"), (std::vector<std::string>{"/p"})) << "a sibling with a longer name";
  EXPECT_EQ(ancestraisDaPasta("C:\\w", "C:\\w\\a\\b", '\\'), (std::vector<std::string>{"C:\\w", "C:\\w\\a", "C:\\w\\a\\b"}));
  EXPECT_EQ(ancestraisDaPasta("/", "/etc/x"), (std::vector<std::string>{"/", "/etc", "/etc/x"}));

  const auto passos = passosDoCaminho("/p", "app", "/p/src/main.cpp");
  ASSERT_EQ(passos.size(), 3u);
  EXPECT_EQ(passos[0].nome, "app");
  EXPECT_EQ(passos[0].pasta, "/p");
  EXPECT_EQ(passos[1].nome, "src");
  EXPECT_EQ(passos[1].pasta, "/p/src");
  EXPECT_EQ(passos[2].nome, "main.cpp");
}

TEST(ArvoreDoExplorador, SymbolsFollowTheExtensionWhateverItsCase) {
  struct Caso {
    const char* nome;
    bool pasta;
    const char* icone;
  };
  const Caso casos[] = {
      {"src", true, "folder-symbolic"},          {"foto.PNG", false, "image-x-generic-symbolic"},
      {"main.cpp", false, "text-x-script-symbolic"}, {"Makefile", false, "text-x-script-symbolic"},
      {"notas.pdf", false, "x-office-document-symbolic"}, {"dados.xlsx", false, "x-office-spreadsheet-symbolic"},
      {".bashrc", false, "text-x-generic-symbolic"}, {"sem_extensao", false, "text-x-generic-symbolic"},
  };
  for (const auto& c : casos) EXPECT_STREQ(iconeDoArquivo(c.nome, c.pasta), c.icone) << c.nome;
}
