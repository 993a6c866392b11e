#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/area_trabalho/arvore_do_explorador.hpp"
#include "core/area_trabalho/cobertura_lcov.hpp"
#include "core/area_trabalho/problemas_do_editor.hpp"
#include "core/inteligencia/lsp_diagnosticos.hpp"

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

TEST(ArvoreDoExplorador, TaskChangesMarkOnlyTheFileWithTheExactRelativePath) {
  const std::vector<MudancaObservada> mudancas{{"src/main.cpp", TipoMudancaObservada::modificada},
                                               {"LEIA.md", TipoMudancaObservada::adicionada},
                                               {"velho.txt", TipoMudancaObservada::removida},
                                               {"src/main.cpp", TipoMudancaObservada::adicionada}};
  struct Caso {
    std::string raiz;
    ItemArquivo item;
    char separador;
    std::optional<TipoMudancaObservada> esperado;
  };
  const Caso casos[] = {
      {"/p", arquivoDaArvore("/p/src/main.cpp"), '/', TipoMudancaObservada::modificada}, // the first entry wins
      {"/p/", arquivoDaArvore("/p/LEIA.md"), '/', TipoMudancaObservada::adicionada},
      {"/p", arquivoDaArvore("/p/velho.txt"), '/', TipoMudancaObservada::removida},
      {"/p", arquivoDaArvore("/p/leia.md"), '/', std::nullopt},      // case counts
      {"/p", pastaDaArvore("/p/src/main.cpp"), '/', std::nullopt},   // folders never
      {"/outro", arquivoDaArvore("/p/LEIA.md"), '/', std::nullopt},  // outside the project
      {"/p", arquivoDaArvore("/pLEIA.md"), '/', std::nullopt},
      {"C:\\p", {.nome = "main.cpp", .caminho = "C:\\p\\src\\main.cpp"}, '\\', TipoMudancaObservada::modificada},
  };
  for (const auto& c : casos) {
    const auto m = mudancaDoItem(c.raiz, c.item, mudancas, c.separador);
    EXPECT_EQ(m ? std::optional(m->tipo) : std::nullopt, c.esperado) << c.raiz << " " << c.item.caminho;
  }
  EXPECT_STREQ(letraDaMudanca(TipoMudancaObservada::adicionada), "A");
  EXPECT_STREQ(letraDaMudanca(TipoMudancaObservada::removida), "D");
}

TEST(ArvoreDoExplorador, AChangedFileOpensInsideTheProjectAndARemovedOrStrayOneNever) {
  const auto item = arquivoDaMudanca("/p/", {"src/util/a.hpp", TipoMudancaObservada::adicionada});
  ASSERT_TRUE(item);
  EXPECT_EQ(item->caminho, "/p/src/util/a.hpp");
  EXPECT_EQ(item->nome, "a.hpp");
  EXPECT_FALSE(item->pasta);
  const auto windows = arquivoDaMudanca("C:\\p", {"src/a.cs", TipoMudancaObservada::modificada}, '\\');
  ASSERT_TRUE(windows);
  EXPECT_EQ(windows->caminho, "C:\\p\\src\\a.cs");
  EXPECT_FALSE(arquivoDaMudanca("/p", {"src/a.hpp", TipoMudancaObservada::removida}));
  for (const char* fora : {"../fora.txt", "/etc/passwd", "a//b", "src/../../x"})
    EXPECT_FALSE(arquivoDaMudanca("/p", {fora, TipoMudancaObservada::modificada})) << fora;
}

TEST(ProblemasDoEditor, DiagnosticsBecomeProblemsOfTheFileAndAMalformedOneFails) {
  const auto dados = nlohmann::ordered_json::parse(R"([
    {"range":{"start":{"line":0,"character":4}},"message":"sem tipo","code":2304,"source":"ts"},
    {"range":{"start":{"line":11.7,"character":2}},"severity":2,"message":"não usado","code":"W1"},
    {"severity":3,"message":42},
    {"severity":4},
    "not a diagnostic",
    {"severity":7,"range":{}}
  ])");
  const auto p = DiagnosticosLsp::problemasDe(dados, "/p/a.ts");
  ASSERT_EQ(p.size(), 5u);
  EXPECT_EQ(p[0], (ProblemaCodigo{"/p/a.ts", 1, 5, "sem tipo", SeveridadeProblema::erro, "2304"}));
  EXPECT_EQ(p[1], (ProblemaCodigo{"/p/a.ts", 12, 3, "não usado", SeveridadeProblema::aviso, "W1"}));
  EXPECT_EQ(p[2], (ProblemaCodigo{"/p/a.ts", 1, 1, "42", SeveridadeProblema::informacao, ""}));
  EXPECT_EQ(p[3].severidade, SeveridadeProblema::informacao);
  EXPECT_EQ(p[4].severidade, SeveridadeProblema::erro);
  EXPECT_TRUE(DiagnosticosLsp::problemasDe(nlohmann::ordered_json::object(), "x").empty());
  for (const char* ruim : {R"([{"severity":"1"}])", R"([{"range":{"start":{"line":"3"}}}])"})
    EXPECT_THROW(DiagnosticosLsp::problemasDe(nlohmann::ordered_json::parse(ruim), "x"), std::invalid_argument)
        << ruim;

  // The filter keeps one severity; the whole list runs errors first.
  std::vector<ProblemaCodigo> todos{{"a", 1, 1, "i", SeveridadeProblema::informacao, ""},
                                    {"a", 2, 1, "e1", SeveridadeProblema::erro, ""},
                                    {"a", 3, 1, "w", SeveridadeProblema::aviso, ""},
                                    {"a", 4, 1, "e2", SeveridadeProblema::erro, ""}};
  std::string ordem;
  for (const auto& x : area_trabalho::problemasFiltrados(todos, std::nullopt)) ordem += x.mensagem + " ";
  EXPECT_EQ(ordem, "e1 e2 w i ");
  EXPECT_EQ(area_trabalho::problemasFiltrados(todos, SeveridadeProblema::aviso).size(), 1u);
}

TEST(ProblemasDoEditor, APositionBecomesACharacterOffsetClampedToTheText) {
  const std::string texto = "ação\nb\n\nfim";
  struct Caso {
    int linha, coluna;
    std::size_t deslocamento;
  };
  const Caso casos[] = {{1, 1, 0}, {1, 4, 3}, {1, 99, 4}, {2, 1, 5}, {3, 5, 7}, {4, 2, 9}, {0, 0, 0}, {99, 99, 11}};
  for (const auto& c : casos)
    EXPECT_EQ(area_trabalho::deslocamentoDaPosicao(texto, c.linha, c.coluna), c.deslocamento) << c.linha << ":" << c.coluna;
}

TEST(CoberturaLcov, RecordsTotalsAndTheRunAFileBelongsTo) {
  const auto r = LeitorLcov::analisar("TN:\r\nSF: src/a.cpp \nDA:1,1\nLF:10\nLH:5\nend_of_record\n\n"
                                      "SF:src/b.cpp\nFN:1,f\nLF:30\nLH:30\nend_of_record\n"
                                      "LF:4\nLH:4\nend_of_record\n" // no SF: adds nothing
                                      "SF:src/c.cpp\nLF:abc\nLH:0\nend_of_record");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0], (CoberturaArquivo{"src/a.cpp", 10, 5}));
  EXPECT_EQ(r[1], (CoberturaArquivo{"src/b.cpp", 30, 30}));
  EXPECT_EQ(r[2], (CoberturaArquivo{"src/c.cpp", 0, 0}));
  EXPECT_DOUBLE_EQ(r[0].percentual(), 50.0);
  EXPECT_DOUBLE_EQ(r[2].percentual(), 0.0);
  EXPECT_DOUBLE_EQ(*area_trabalho::coberturaTotal(r), 87.5);
  EXPECT_FALSE(area_trabalho::coberturaTotal({{"x", 0, 0}})) << "nothing instrumented, no total";

  struct Caso {
    std::int64_t modificado;
    std::optional<std::int64_t> fim;
    bool daExecucao;
  };
  const std::int64_t inicio = 100'000, agora = 500'000;
  const Caso casos[] = {{98'000, 110'000, true},  {97'999, 110'000, false}, {115'000, 110'000, true},
                        {120'000, 110'000, false}, {400'000, std::nullopt, true}, {506'000, std::nullopt, false}};
  for (const auto& c : casos)
    EXPECT_EQ(area_trabalho::coberturaDaExecucao(c.modificado, inicio, c.fim, agora), c.daExecucao) << c.modificado;
}
