// validar_projeto on real folders: the validators a project's manifests give
// and their order, and the runs in a real shell through the executor, with a
// fake npm first on PATH that runs the project's own scripts.
#include <gtest/gtest.h>
#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include <nlohmann/json.hpp>

#include "core/ferramentas/comando/validar_projeto.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/core/terminal/shell_de_teste.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;
using Arquivos = std::map<std::string, std::string>;

constexpr const char* kNpmFalso = R"(#!/bin/sh
# npm run <script>: the project's scripts/<script>.sh
[ "$1" = run ] || exit 2
exec sh "./scripts/$2.sh"
)";

TEST(OrdemDosValidadores, AnalysisThenTestsThenBuildsThenTheRestEachByText) {
  using Lista = std::vector<std::string>;
  const std::pair<Lista, Lista> casos[] = {
      {{"npm run test", "npm run build", "npm run lint", "npm run typecheck"},
       {"npm run lint", "npm run typecheck", "npm run test", "npm run build"}},
      {{"go test ./...", "cargo test", "cargo check"}, {"cargo check", "cargo test", "go test ./..."}},
      // " check" needs its space.
      {{"npm run precheck", "make", "cargo check"}, {"cargo check", "make", "npm run precheck"}},
      {{"dart test", "Flutter Analyze", "dart test"}, {"Flutter Analyze", "dart test"}},
      {{"gradle compileJava", "./gradlew test", "mypy --strict"}, {"./gradlew test", "gradle compileJava", "mypy --strict"}},
      {{}, {}},
  };
  for (const auto& [entrada, esperado] : casos) EXPECT_EQ(ferramentas::_ordenarValidadores(entrada), esperado);
}

class ValidarProjeto : public teste_terminal::ComShell {
protected:
  static void SetUpTestSuite() {
    ComShell::SetUpTestSuite();
    char* d = g_dir_make_tmp("validar-dados-XXXXXX", nullptr);
    dados = d;
    g_free(d);
    g_setenv("XDG_DATA_HOME", dados.c_str(), TRUE);
  }
  void SetUp() override {
    ComShell::SetUp();
    permitir(Capacidade::arquivos, Permissao::permitir);
    bin = pasta + "-bin";
    fs::create_directories(bin);
    teste::escreverArquivo(bin + "/npm", kNpmFalso);
    fs::permissions(bin + "/npm", fs::perms::owner_all);
    pathAntes = g_getenv("PATH") ? g_getenv("PATH") : "";
    g_setenv("PATH", (bin + ":" + pathAntes).c_str(), TRUE);
    registrarFerramentaDeValidacao();
  }
  void TearDown() override {
    CatalogoDeFerramentas::instance().remover("validar_projeto");
    ComShell::TearDown();
    g_setenv("PATH", pathAntes.c_str(), TRUE);
    std::error_code ec;
    fs::remove_all(bin, ec);
  }

  // A fresh project folder holding `arquivos`.
  Projeto projetoCom(const Arquivos& arquivos) {
    char* d = g_dir_make_tmp("validar-XXXXXX", nullptr);
    Projeto p{.nome = "p", .caminho = d};
    g_free(d);
    for (const auto& [nome, texto] : arquivos) {
      fs::create_directories(fs::path(p.caminho + "/" + nome).parent_path());
      teste::escreverArquivo(p.caminho + "/" + nome, texto);
    }
    return p;
  }
  RespostaFerramenta validar(nlohmann::ordered_json args, std::optional<Projeto> projeto) {
    PedidoFerramenta pedido{"v1", "validar_projeto", ValorJson(std::move(args)), false, {}};
    ChamadaDeFerramenta chamada{.conversaId = "conversa", .projeto = std::move(projeto)};
    return base::rodar(Ferramentas::instance().atender(std::move(pedido), std::move(chamada)));
  }

  // The records of a result: each "$ <validator>" line and the output
  // lines after it that are not the terminal's echo of the typed command
  // nor its next prompt.
  static std::vector<std::string> registros(const std::string& texto) {
    std::vector<std::string> r;
    std::size_t inicio = 0;
    while (inicio <= texto.size()) {
      const std::size_t fim = std::min(texto.find('\n', inicio), texto.size());
      const std::string linha = texto.substr(inicio, fim - inicio);
      if (!linha.empty() && linha != "$" && !linha.starts_with("cd -- ")) r.push_back(linha);
      inicio = fim + 1;
    }
    return r;
  }

  static inline std::string dados;
  std::string bin, pathAntes;
};

TEST_F(ValidarProjeto, TheManifestsGiveTheirValidatorsInOrder) {
  using Lista = std::vector<std::string>;
  const std::pair<Arquivos, Lista> casos[] = {
      {{{"pubspec.yaml", "name: app\ndependencies:\n  flutter:\n    sdk: flutter\n"}},
       {"flutter analyze", "flutter test"}},
      {{{"pubspec.yaml", "name: app\ndev_dependencies:\n  flutter_lints: ^2.0.0\n"}}, {"dart analyze", "dart test"}},
      {{{"package.json", R"({"scripts": {"test": "jest", "build": "tsc", "start": "node .", "lint": "eslint .",
                                          "typecheck": "tsc --noEmit"}})"}},
       {"npm run lint", "npm run typecheck", "npm run test", "npm run build"}},
      {{{"Cargo.toml", "[package]\nname = \"x\"\n"}, {"go.mod", "module x\n"}},
       {"cargo check", "cargo test", "go test ./..."}},
      {{{"pyproject.toml", "[project]\nname = \"x\"\n"}, {"requirements.txt", "requests\n"}}, {"python -m pytest"}},
      {{{"requirements.txt", "requests\n"}}, {"python -m pytest"}},
      {{{"package.json", R"({"name": "sem-scripts"})"}}, {}},
      {{{"package.json", "{ isto não é json"}, {"go.mod", "module x\n"}}, {"go test ./..."}},
      {{{"package.json", R"(["lint"])"}, {"pom.xml", "<project/>"}, {"composer.json", "{}"}},
       {"composer test", "mvn test"}},
      {{{"build.gradle.kts", "plugins {}\n"}}, {"./gradlew test"}},
      {{{"README.md", "# nada\n"}}, {}},
  };
  for (const auto& [arquivos, esperado] : casos) {
    const Projeto p = projetoCom(arquivos);
    EXPECT_EQ(base::rodar(ferramentas::_comandosDeValidacao(p)), esperado) << arquivos.begin()->first;
    fs::remove_all(p.caminho);
  }

  // An index that cannot be written leaves the manifests to answer.
  const std::string arquivoNoLugar = dados + "-arquivo";
  teste::escreverArquivo(arquivoNoLugar, "");
  g_setenv("XDG_DATA_HOME", arquivoNoLugar.c_str(), TRUE);
  const Projeto p = projetoCom({{"Cargo.toml", "[package]\n"}});
  EXPECT_EQ(base::rodar(ferramentas::_comandosDeValidacao(p)), (Lista{"cargo check", "cargo test"}));
  g_setenv("XDG_DATA_HOME", dados.c_str(), TRUE);
}

TEST_F(ValidarProjeto, ItRunsTheFirstValidatorOrAllUntilOneFails) {
  const Projeto p = projetoCom({{"package.json", R"({"scripts": {"lint": "", "test": "", "build": ""}})"},
                                {"scripts/lint.sh", "echo lint limpo\n"},
                                {"scripts/test.sh", "echo '2 testes falharam'; exit 3\n"},
                                {"scripts/build.sh", "touch construido; echo construiu\n"}});

  const auto rapido = validar({}, p);
  EXPECT_TRUE(rapido.ok) << rapido.texto;
  EXPECT_EQ(rapido.rotulo, "Projeto validado");
  EXPECT_TRUE(rapido.texto.starts_with("$ npm run lint\n"));
  EXPECT_EQ(registros(rapido.texto), (std::vector<std::string>{"$ npm run lint", "lint limpo"}));
  EXPECT_EQ(rapido.detalhe, "npm run lint");
  // Any level but "completo" is the quick one.
  EXPECT_EQ(validar({{"nivel", "tudo"}}, p).detalhe, "npm run lint");

  const auto falhou = validar({{"nivel", "completo"}}, p);
  EXPECT_FALSE(falhou.ok);
  EXPECT_EQ(falhou.rotulo, "Falhou validação: npm run test");
  EXPECT_EQ(falhou.detalhe, "npm run test");
  EXPECT_NE(falhou.texto.find("\n\n$ npm run test\n"), std::string::npos) << "records apart by a blank line";
  EXPECT_EQ(registros(falhou.texto),
            (std::vector<std::string>{"$ npm run lint", "lint limpo", "$ npm run test", "2 testes falharam"}));
  EXPECT_FALSE(fs::exists(p.caminho + "/construido")) << "nothing runs after the failure";

  teste::escreverArquivo(p.caminho + "/scripts/test.sh", "echo 5 passaram\n");
  const auto completo = validar({{"nivel", "completo"}}, p);
  EXPECT_TRUE(completo.ok) << completo.texto;
  EXPECT_EQ(completo.detalhe, "npm run lint && npm run test && npm run build");
  EXPECT_EQ(registros(completo.texto), (std::vector<std::string>{"$ npm run lint", "lint limpo", "$ npm run test",
                                                                  "5 passaram", "$ npm run build", "construiu"}));
  EXPECT_TRUE(fs::exists(p.caminho + "/construido")) << "ran in the project's folder";
  fs::remove_all(p.caminho);
}

TEST_F(ValidarProjeto, ATestRunnersSummaryComesFirstWithItsPathsUnderTheProject) {
  const Projeto p = projetoCom({{"package.json", R"({"scripts": {"test": ""}})"},
                                {"scripts/test.sh", "echo '--- FAIL: TestSoma (0.00s)'\n"
                                                    "echo \"    $PWD/soma_test.go:12: Soma(2, 2) = 5\"\n"
                                                    "printf 'FAIL\\texample.com/calc\\t0.01s\\n'; exit 1\n"}});
  const auto r = validar({}, p);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.texto.starts_with("[Resumo dos testes — go test] 1 falharam\nFalhas:\n- TestSoma (soma_test.go:12)\n\n"
                                  "--- Saída completa ---\n$ npm run test\n"))
      << r.texto;
  EXPECT_NE(r.texto.find(p.caminho + "/soma_test.go:12"), std::string::npos) << "the full output keeps its paths";
  fs::remove_all(p.caminho);
}

TEST_F(ValidarProjeto, WithoutValidatorsProjectOrPermissionNothingRuns) {
  const Projeto vazio = projetoCom({{"README.md", "oi\n"}});
  const auto nenhum = validar({}, vazio);
  EXPECT_FALSE(nenhum.ok);
  EXPECT_EQ(nenhum.rotulo, "Nenhum validador encontrado");
  EXPECT_TRUE(nenhum.texto.starts_with("O projeto não declara um teste, lint, análise ou build conhecido."));
  EXPECT_EQ(nenhum.detalhe, vazio.caminho);

  const auto semProjeto = validar({}, std::nullopt);
  EXPECT_FALSE(semProjeto.ok);
  EXPECT_NE(semProjeto.texto.find("Abra um projeto antes de validar."), std::string::npos) << semProjeto.texto;

  Projeto naRede = vazio;
  naRede.onde = OndeMora::rede;
  EXPECT_NE(validar({}, naRede).texto.find("A validação precisa rodar no Quelvo que compartilha esta pasta."),
            std::string::npos);

  // The command gate refuses the validator before anything is typed.
  const Projeto p = projetoCom({{"package.json", R"({"scripts": {"lint": ""}})"}, {"scripts/lint.sh", "touch rodou\n"}});
  permitir(Capacidade::terminalLocal, Permissao::negar);
  const auto recusado = validar({}, p);
  EXPECT_FALSE(recusado.ok);
  EXPECT_TRUE(recusado.rotulo.starts_with("Recusado")) << recusado.rotulo << "\n" << recusado.texto;
  EXPECT_FALSE(fs::exists(p.caminho + "/rodou"));
  fs::remove_all(p.caminho);
  fs::remove_all(vazio.caminho);
}

TEST_F(ValidarProjeto, ACodingTurnOffersItWhenTheTerminalIsAllowed) {
  auto oferecida = [] {
    for (const auto& f : especsDoCatalogo(true))
      if (f.nome == "validar_projeto") return ferramentaTemCorpo(f.nome);
    return false;
  };
  EXPECT_TRUE(oferecida());
  ZonaDoCatalogo::capacidadePermitida = [](Capacidade c) { return c != Capacidade::terminalLocal; };
  EXPECT_FALSE(oferecida());
  ZonaDoCatalogo::capacidadePermitida = {};
  CatalogoDeFerramentas::instance().remover("validar_projeto");
  EXPECT_FALSE(oferecida());
}

} // namespace
} // namespace zerezi
