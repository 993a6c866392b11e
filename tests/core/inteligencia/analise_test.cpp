// What the index reads from one path or text, what it leaves out, the
// manifests, the index file's form, and the ranked block a request gets.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/inteligencia/analise_de_codigo.hpp"
#include "core/inteligencia/construcao_do_mapa.hpp"
#include "core/inteligencia/inteligencia_projeto.hpp"
#include "core/inteligencia/mapa_do_projeto.hpp"
#include "core/inteligencia/marcadores.hpp"
#include "core/inteligencia/regras_de_ignorar.hpp"

namespace teste_analise_do_indice {

using namespace zerezi;
using namespace zerezi::indice;
using Strings = std::vector<std::string>;

TEST(AnaliseDoIndice, LanguageAndTestFollowThePathAlone) {
  const std::vector<std::pair<const char*, const char*>> linguagens{
      {"lib/a.dart", "Dart"},     {"x/Y.TSX", "TypeScript"}, {"m.cjs", "JavaScript"}, {"a/Dockerfile", "Dockerfile"},
      {"k.kts", "Kotlin"},        {"p.cs", "C#"},            {"h.h", "C"},            {"w.hpp", "C++"},
      {"a\\b\\s.sh", "Shell"},    {"c.yml", "YAML"},         {"README.md", "Markdown"}, {".bashrc", ""},
      {"Makefile", ""},           {"a.tar.gz", ""}};
  for (const auto& [caminho, linguagem] : linguagens) EXPECT_EQ(_linguagem(caminho), linguagem) << caminho;

  for (const char* t :
       {"test/a.dart", "tests/c.py", "Tests\\c.py", "pkg/test/b.py", "src/tests/c.py", "x_test.py", "a/b.spec.ts", "a\\test\\c.js"})
    EXPECT_TRUE(_ehTeste(t)) << t;
  for (const char* n : {"testes/a.py", "tests.py", "mytests/a.py", "latest/a.py", "a/contest.py"}) EXPECT_FALSE(_ehTeste(n)) << n;
}

TEST(AnaliseDoIndice, SymbolsAreNumberedByLineAndOrderedByPattern) {
  EXPECT_EQ(_simbolos("x\n\nclass Foo", "TypeScript"), Strings{"class Foo · linha 2"});
  const std::string ts = "export async function carregar() {}\n"
                         "abstract class Base {}\n"
                         "export const total = (a, b) => a + b;\n"
                         "  interface Forma {}\n";
  EXPECT_EQ(_simbolos(ts, "TypeScript"),
            (Strings{"class Base · linha 2", "interface Forma · linha 4", "function carregar · linha 1",
                     "função total · linha 3"}));
  EXPECT_EQ(_simbolos("\xEF\xBB\xBF" "def inicio():\n  pass\n", "Python"), Strings{"def inicio · linha 1"});
  // Untyped languages and empty texts have none.
  EXPECT_TRUE(_simbolos("class X", "Markdown").empty());
  EXPECT_TRUE(_simbolos("class X", "").empty());
  EXPECT_TRUE(_simbolos("", "Dart").empty());

  std::string muitas;
  for (int i = 0; i < 60; ++i) muitas += "fn f" + std::to_string(i) + "() {}\n";
  const auto quarenta = _simbolos(muitas, "Rust");
  ASSERT_EQ(quarenta.size(), kMaximoDeSimbolos);
  EXPECT_EQ(quarenta.back(), "fn f39 · linha 40");

  EXPECT_EQ(InteligenciaProjeto::nomesDeSimbolos(ts, "src/a.ts"), (Strings{"Base", "Forma", "carregar", "total"}));
}

TEST(AnaliseDoIndice, ImportsPerLanguageAreDistinctAndCapped) {
  struct Caso {
    const char* linguagem;
    std::string texto;
    Strings esperado;
  };
  const std::vector<Caso> casos{
      {"TypeScript", "import x from './a';\nconst y = require( \"b\" );\nimport './estilo.css';\nimport z from './a';\n",
       {"./a", "b", "./estilo.css"}},
      {"Python", "from app.core import x\nimport os.path\n  import sys\n", {"app.core", "os.path", "sys"}},
      {"Dart", "import 'package:a/a.dart';\nexport \"b.dart\";\npart 'c.dart';\n", {"package:a/a.dart", "b.dart", "c.dart"}},
      {"Go", "import (\n  \"fmt\"\n  \"net/http\"\n)\n", {"fmt", "net/http"}},
      {"PHP", "<?php require_once('a.php'); include \"b.php\";", {"a.php", "b.php"}},
      {"Rust", "use std::io;", {}},
  };
  for (const auto& c : casos) EXPECT_EQ(_importacoes(c.texto, c.linguagem), c.esperado) << c.linguagem;

  std::string muitas;
  for (int i = 0; i < 100; ++i) muitas += "import m" + std::to_string(i) + "\n";
  EXPECT_EQ(_importacoes(muitas, "Python").size(), kMaximoDeImportacoes);
}

TEST(AnaliseDoIndice, LeftOutPathsAndTheProjectsIgnoreRules) {
  Ignorador regras;
  regras.acrescentarLinhas("# comentário\n*.log\n!keep.log\n/docs\nout/\n\n  segredo[1].txt  \n");
  struct Caso {
    const char* caminho;
    bool fora;
  };
  const std::vector<Caso> casos{
      {"src/.env.local", true},      {"config/credentials.json", true}, {"docs/my_secret_notes.txt", true},
      {"keys/id_ed25519", true},     {"a/logo.PNG", true},              {"web/node_modules/x/index.js", true},
      {"a/.git/config", true},       {"src/build/x.c", true},           {"a/x.log", true},
      {"a/keep.log", false},         {"docs", true},                    {"a/docs", false},
      {"docs/guia.md", false},       {"out/a.js", true},                {"src/out/b.js", true},
      {"src/out.js", false},         {"segredo[1].txt", true},           {"segredo1.txt", false},
      {"a/.envrc", false},
      {"src/main.cpp", false},       {"a.tar.gz", true},                {".bashrc", false},
  };
  for (const auto& c : casos) EXPECT_EQ(_deveIgnorar(c.caminho, regras), c.fora) << c.caminho;

  // "[" and "]" stand for themselves; "**" crosses folders, "*" does not.
  EXPECT_EQ(_glob("/a/**/b?.[x]"), "^a/.*/b[^/]\\.\\[x\\]$");
  EXPECT_EQ(_glob("*.log"), "(^|.*/)[^/]*\\.log$");
  EXPECT_EQ(_glob("out/"), "(^|.*/)out(/.*)?$");
}

TEST(AnaliseDoIndice, ManifestsGiveDependenciesAndVerificationCommands) {
  LidoDosMarcadores pub;
  _lerMarcador("app/pubspec.yaml",
               "name: app\ndependencies:\n  foo: ^1.0\n  flutter:\n    sdk: flutter\ndev_dependencies:\n  bar: any\n"
               "flutter:\n  uses-material-design: true\n",
               pub);
  EXPECT_EQ(pub.comandos, (Strings{"flutter analyze", "flutter test"}));
  EXPECT_EQ(Strings(pub.dependencias.begin(), pub.dependencias.end()), (Strings{"bar", "foo"}));

  LidoDosMarcadores npm;
  _lerMarcador("package.json",
               R"({"scripts":{"build":"tsc","test":"jest"},"dependencies":{"express":"4"},"devDependencies":{"jest":"29"}})",
               npm);
  EXPECT_EQ(npm.comandos, (Strings{"npm run test", "npm run build"}));
  EXPECT_EQ(Strings(npm.dependencias.begin(), npm.dependencias.end()), (Strings{"express", "jest"}));

  // A malformed part ends the marker; what came before stays.
  LidoDosMarcadores quebrado;
  _lerMarcador("package.json", R"({"scripts":{"lint":"x"},"dependencies":[1],"devDependencies":{"jest":"1"}})", quebrado);
  EXPECT_EQ(quebrado.comandos, Strings{"npm run lint"});
  EXPECT_TRUE(quebrado.dependencias.empty());
  _lerMarcador("package.json", "[1, 2]", quebrado);
  EXPECT_EQ(quebrado.comandos, Strings{"npm run lint"});

  LidoDosMarcadores py;
  _lerMarcador("requirements.txt", "requests>=2\n# nota\nflask[async] == 3\n\n-e .\n", py);
  _lerMarcador("sub/go.mod", "module x\n", py);
  _lerMarcador("Cargo.toml", "[package]\n", py);
  EXPECT_EQ(py.comandos, (Strings{"python -m pytest", "go test ./...", "cargo check", "cargo test"}));
  EXPECT_EQ(Strings(py.dependencias.begin(), py.dependencias.end()), (Strings{"-e", "flask", "requests"}));
}

TEST(AnaliseDoIndice, TheIndexFileKeepsItsFieldsAndRefusesWrongKinds) {
  MapaDoProjeto m{.raiz = "/p",
                  .atualizadoEm = 1700000000123,
                  .arquivos = {{.caminho = "a.ts", .tamanho = 3, .modificadoEm = 9, .linguagem = "TypeScript",
                                .simbolos = {"class A · linha 1"}, .teste = true, .importacoes = {"./b"}},
                               {.caminho = "b.md", .tamanho = 1, .modificadoEm = 2, .linguagem = "Markdown"}},
                  .linguagens = {{"TypeScript", 1}, {"Markdown", 1}},
                  .marcadores = {"package.json"},
                  .dependencias = {"x"},
                  .comandos = {"npm run test"},
                  .truncado = true,
                  .atividadeGit = {{"a.ts", 4}}};
  const auto j = m.toJson();
  EXPECT_EQ(j.dump(),
            R"({"versao":1,"raiz":"/p","atualizado_em":1700000000123,"arquivos":[{"caminho":"a.ts","tamanho":3,)"
            R"("modificado_em":9,"linguagem":"TypeScript","simbolos":["class A · linha 1"],"importacoes":["./b"],)"
            R"("teste":true},{"caminho":"b.md","tamanho":1,"modificado_em":2,"linguagem":"Markdown"}],)"
            R"("linguagens":{"TypeScript":1,"Markdown":1},"marcadores":["package.json"],"dependencias":["x"],)"
            R"("comandos":["npm run test"],"atividade_git":{"a.ts":4},"truncado":true})");
  const auto lido = MapaDoProjeto::fromJson(j);
  ASSERT_TRUE(lido);
  EXPECT_EQ(lido->toJson(), j);

  // The file is written without the JSON tree; the text must be the same,
  // odd names included.
  const auto compacto = [](const MapaDoProjeto& x) {
    return x.toJson().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  };
  EXPECT_EQ(_textoDoIndice(m), compacto(m));
  MapaDoProjeto estranho = m;
  estranho.raiz = "/p/\"aspas\" e \\barra\\";
  estranho.truncado = false;
  estranho.atividadeGit.clear();
  estranho.arquivos[0].caminho = "ctl\x01\x1f\t\n\r\b\f\x7f/ção/\xE1\xFF.ts";
  estranho.arquivos[1].simbolos = {"class Ω · linha 1", "emoji 😀"};
  EXPECT_EQ(_textoDoIndice(estranho), compacto(estranho));

  // Lenient with what is missing, strict with what is of another kind.
  const auto solto = MapaDoProjeto::fromJson(nlohmann::ordered_json::parse(
      R"({"versao":1.9,"raiz":7,"arquivos":[3,{"caminho":""},{"caminho":"x","tamanho":2.7,"simbolos":[1,"s"],"teste":"sim"}]})"));
  ASSERT_TRUE(solto);
  EXPECT_EQ(solto->raiz, "7");
  ASSERT_EQ(solto->arquivos.size(), 1u);
  EXPECT_EQ(solto->arquivos[0].tamanho, 2);
  EXPECT_EQ(solto->arquivos[0].simbolos, (Strings{"1", "s"}));
  EXPECT_FALSE(solto->arquivos[0].teste);
  for (const char* ruim : {R"({"versao":2})", R"({"raiz":"/p"})", R"([1])", R"({"versao":1,"arquivos":{}})",
                           R"({"versao":1,"linguagens":{"C":"3"}})", R"({"versao":1,"atualizado_em":"1"})",
                           R"({"versao":1,"arquivos":[{"caminho":"a","tamanho":"1"}]})",
                           R"({"versao":1,"arquivos":[{"caminho":"a","simbolos":"x"}]})"})
    EXPECT_FALSE(MapaDoProjeto::fromJson(nlohmann::ordered_json::parse(ruim))) << ruim;
}

ArquivoIndexado arquivo(std::string caminho, Strings simbolos = {}, Strings importacoes = {}, bool teste = false) {
  ArquivoIndexado a;
  a.caminho = std::move(caminho);
  a.simbolos = std::move(simbolos);
  a.importacoes = std::move(importacoes);
  a.teste = teste;
  return a;
}

Strings caminhos(const std::vector<ArquivoIndexado>& v) {
  Strings r;
  for (const auto& a : v) r.push_back(a.caminho);
  return r;
}

TEST(SelecaoDeContexto, RankingByPathSymbolsImportsTestsHistoryAndNeighbours) {
  MapaDoProjeto m;
  m.raiz = "/p";
  m.arquivos = {arquivo("a/x.ts"),
                arquivo("b/x.ts"),
                arquivo("lib/fundo/muito/fundo.ts", {"class Fundo · linha 1"}),
                arquivo("package.json"),
                arquivo("src/ação.ts"),
                arquivo("src/auth.ts", {"function login · linha 4"}),
                arquivo("src/carrinho.ts", {"class Carrinho · linha 3", "function total · linha 9"}),
                arquivo("src/tela.ts", {}, {"./carrinho"}),
                arquivo("test/auth_test.py", {}, {"src.auth"}, true)};
  m.marcadores = {"package.json"};
  m.atividadeGit = {{"src/auth.ts", 40}, {"src/tela.ts", 9}};
  struct Caso {
    const char* pedido;
    Strings esperado;
  };
  const std::vector<Caso> casos{
      // No terms: shallow files with symbols or markers, in path order.
      {"", {"package.json", "src/auth.ts", "src/carrinho.ts"}},
      {"com isso e para o", {"package.json", "src/auth.ts", "src/carrinho.ts"}},
      // src/auth.ts: 10 for the path, 7 for its symbol, 6 of its 40 commits; the test imports it.
      {"arrume o login em src/auth.ts", {"src/auth.ts", "test/auth_test.py"}},
      // Every test gets 2 for "testes"; the history adds only to files with points.
      {"rode os testes", {"test/auth_test.py"}},
      // tela.ts matched nothing but imports the picked carrinho.ts: 3, and no history.
      {"o TOTAL", {"src/carrinho.ts", "src/tela.ts"}},
      // Accented letters are letters of a term, lower-cased as such.
      {"a AÇÃO", {"src/ação.ts"}},
      // Equal points: path order.
      {"x.ts", {"a/x.ts", "b/x.ts"}},
  };
  for (const auto& c : casos) EXPECT_EQ(caminhos(m.relevantes(c.pedido)), c.esperado) << c.pedido;

  EXPECT_EQ(m.diretoriosRelevantes("arrume o login em src/auth.ts"), (Strings{"/p/src", "/p/test"}));
  EXPECT_EQ(m.testes(), 1u);

  // Past 18, the best points win.
  MapaDoProjeto grande;
  for (int i = 0; i < 25; ++i) {
    Strings simbolos;
    if (i % 2) simbolos.push_back("class Alvo · linha 1");
    grande.arquivos.push_back(arquivo("m" + std::to_string(100 + i) + "/alvo.c", simbolos));
  }
  const auto melhores = grande.relevantes("alvo");
  ASSERT_EQ(melhores.size(), MapaDoProjeto::kMaximoDeRelevantes);
  for (std::size_t i = 0; i < 12; ++i) EXPECT_FALSE(melhores[i].simbolos.empty()) << i;
  EXPECT_EQ(melhores[12].caminho, "m100/alvo.c");
}

TEST(SelecaoDeContexto, TheBlockForTheModel) {
  MapaDoProjeto m;
  m.raiz = "/srv/loja";
  m.arquivos = {arquivo("package.json"),
                arquivo("src/carrinho.ts", {"class Carrinho · linha 3", "function total · linha 20"},
                        {"./produto", "express"}),
                arquivo("src/carrinho.test.js", {}, {}, true)};
  m.arquivos[1].linguagem = "TypeScript";
  m.linguagens = {{"JSON", 1}, {"TypeScript", 2}};
  m.marcadores = {"package.json"};
  m.dependencias = {"express", "jest"};
  m.comandos = {"npm run test"};
  EXPECT_EQ(m.contextoPara("o total do carrinho.ts e os testes"),
            "# Mapa local e incremental do projeto\n"
            "Raiz: /srv/loja (3 arquivos indexados).\n"
            "Linguagens: TypeScript 2, JSON 1.\n"
            "Marcadores: package.json.\n"
            "Dependências detectadas: express, jest.\n"
            "Comandos prováveis de verificação:\n"
            "- npm run test\n"
            "Testes conhecidos: 1 arquivo(s).\n"
            "Arquivos e símbolos relevantes para este pedido:\n"
            "- src/carrinho.ts [TypeScript] — class Carrinho · linha 3; function total · linha 20 · usa ./produto, "
            "express\n"
            "- src/carrinho.test.js\n"
            "Use este mapa para escolher o contexto; confirme no arquivo antes de editar. Depois de alterar, execute o "
            "analisador/teste adequado acima.");

  MapaDoProjeto vazio;
  vazio.raiz = "/p";
  vazio.truncado = true;
  EXPECT_EQ(vazio.contextoPara("qualquer coisa"),
            "# Mapa local e incremental do projeto\n"
            "Raiz: /p (0 arquivos indexados, índice limitado).\n"
            "Testes conhecidos: 0 arquivo(s).\n"
            "Use este mapa para escolher o contexto; confirme no arquivo antes de editar. Depois de alterar, execute o "
            "analisador/teste adequado acima.");
}

} // namespace teste_analise_do_indice
