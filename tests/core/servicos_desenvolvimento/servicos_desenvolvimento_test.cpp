#include "core/inteligencia/servicos_desenvolvimento.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/inteligencia/inteligencia_projeto.hpp"
#include "core/inteligencia/lsp.hpp"
#include "core/inteligencia/lsp_diagnosticos.hpp"
#include "core/projetos/projetos.hpp"
#include "tests/comum/arquivos.hpp"

namespace zerezi {
namespace {

TEST(ProblemasDoLsp, ReadsEachDiagnosticOfTheFile) {
  const auto dados = nlohmann::json::parse(R"([
    {"range": {"start": {"line": 0, "character": 4}}, "message": "x não declarado", "code": 2304},
    {"range": {"start": {"line": 9.7, "character": 0}}, "severity": 2, "message": "sem uso", "code": "W1",
     "source": "ts"},
    {"severity": 3, "message": 42},
    {"severity": 4},
    "não é um mapa",
    {"severity": 7, "range": {}}
  ])");
  const std::vector<ProblemaCodigo> esperado = {
      {"a.ts", 1, 5, "x não declarado", SeveridadeProblema::erro, "2304"},
      {"a.ts", 10, 1, "sem uso", SeveridadeProblema::aviso, "W1"},
      {"a.ts", 1, 1, "42", SeveridadeProblema::informacao, ""},
      {"a.ts", 1, 1, "", SeveridadeProblema::informacao, ""},
      {"a.ts", 1, 1, "", SeveridadeProblema::erro, ""},
  };
  EXPECT_EQ(problemasDoLsp(dados, "a.ts"), esperado);
  EXPECT_TRUE(problemasDoLsp(nlohmann::json::object(), "a.ts").empty());
  // A position or severity that is there but no number is the server's fault, said in words.
  for (const char* torto : {R"([{"severity": "alta"}])", R"([{"range": {"start": {"line": "3"}}}])",
                            R"([{"range": {"start": {"line": 1, "character": true}}}])"})
    EXPECT_THROW(problemasDoLsp(nlohmann::json::parse(torto), "a.ts"), ErroDeFormatoLsp) << torto;
  // The editor's reading of a published list is this same one.
  EXPECT_EQ(DiagnosticosLsp::problemasDe(nlohmann::ordered_json::parse(dados.dump()), "a.ts"), esperado);
}

MapaDoProjeto mapaDaBusca(const std::vector<std::pair<std::string, std::vector<std::string>>>& arquivos) {
  MapaDoProjeto m;
  for (const auto& [caminho, simbolos] : arquivos) {
    ArquivoIndexado a;
    a.caminho = caminho;
    a.simbolos = simbolos;
    m.arquivos.push_back(a);
  }
  return m;
}

std::vector<std::string> resumoDaBusca(const std::vector<ItemBuscaRapida>& r) {
  std::vector<std::string> s;
  for (const auto& i : r) s.push_back(i.rotulo + "=" + std::to_string(i.pontos));
  return s;
}

TEST(BuscaRapidaProjeto, ScoresNamesPathsAndSymbols) {
  const auto mapa = mapaDaBusca({{"lib/main.go", {}}, {"tools/maintenance.py", {}}, {"x/leia.md", {}},
                                 {"src/api.ts", {"class Servidor", "function mainLoop"}}, {"README", {}}});
  struct Caso {
    std::string consulta;
    std::vector<std::string> esperado;
  } casos[] = {
      {"main", {"lib/main.go=33", "tools/maintenance.py=29", "function mainLoop — src/api.ts=12"}},
      {"x", {"x/leia.md=10"}},
      {"README", {"README=66"}},
      {"servidor api", {"class Servidor — src/api.ts=45"}},
      {"   ", {"lib/main.go=0", "tools/maintenance.py=0", "x/leia.md=0", "src/api.ts=0", "README=0"}},
      {"zzz", {}},
  };
  for (const auto& c : casos) EXPECT_EQ(resumoDaBusca(BuscaRapidaProjeto::buscar(mapa, c.consulta)), c.esperado) << c.consulta;
}

TEST(BuscaRapidaProjeto, KeepsTheFirstFortyInIndexOrderForABlankQuery) {
  std::vector<std::pair<std::string, std::vector<std::string>>> muitos;
  for (int i = 0; i < 60; ++i) muitos.push_back({"f" + std::to_string(100 + i) + ".c", {}});
  const auto mapa = mapaDaBusca(muitos);
  EXPECT_EQ(BuscaRapidaProjeto::buscar(mapa, "").size(), 40u);
  EXPECT_EQ(BuscaRapidaProjeto::buscar(mapa, "").back().rotulo, "f139.c");
  const auto r = BuscaRapidaProjeto::buscar(mapa, "f1");
  ASSERT_EQ(r.size(), 40u);
  EXPECT_EQ(r.front().rotulo, "f100.c") << "ties in path order";
}

// Over a real folder: the project's index is built, then searched; a
// project with no local folder gives nothing.
TEST(BuscaRapidaProjeto, SearchesTheIndexOfARealProjectFolder) {
  gchar* d = g_dir_make_tmp("zerezi-busca-XXXXXX", nullptr);
  const std::string pasta = d;
  g_free(d);
  const std::string raiz = pasta + "/projeto";
  std::filesystem::create_directories(raiz + "/lib");
  std::filesystem::create_directories(raiz + "/tools");
  teste::escreverArquivo(raiz + "/lib/main.go", "package main\nfunc main() {}\n");
  teste::escreverArquivo(raiz + "/tools/maintenance.py", "print(1)\n");
  teste::escreverArquivo(raiz + "/README", "oi\n");
  InteligenciaProjeto indice;
  indice.pastaDosIndicesFixa = pasta + "/indices";
  Projeto p;
  p.nome = "p";
  p.caminho = raiz + "/";
  const auto r = base::rodar(BuscaRapidaProjeto::noProjeto(indice, p, "main"));
  ASSERT_GE(r.size(), 2u);
  EXPECT_EQ(r[0].arquivo.caminho, "lib/main.go");
  EXPECT_GT(r[0].pontos, r[1].pontos);
  for (const auto& i : r) EXPECT_NE(i.arquivo.caminho, "README");
  p.onde = OndeMora::ssh;
  EXPECT_TRUE(base::rodar(BuscaRapidaProjeto::noProjeto(indice, p, "main")).empty());
  std::filesystem::remove_all(pasta);
}

} // namespace
} // namespace zerezi
