// The summaries of test-runner outputs that a validation puts ahead of what
// the model reads: real runs where the runner is installed, saved outputs
// for the rest.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <glib.h>

#include "core/governanca/conclusao/resumo_de_testes.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/core/governanca/amostras_de_executores.hpp"

namespace {

namespace fs = std::filesystem;
using zerezi::resumo_de_testes::ResumoDeTestes;
using zerezi::resumo_de_testes::resumirSaidaDeTestes;
using zerezi::resumo_de_testes::saidaComResumoDeTestes;

std::string blocoDe(const std::string& saida) {
  const auto r = resumirSaidaDeTestes(saida);
  return r ? r->bloco() : "(nenhum executor)";
}

// Standard output and error of `comando` run by the shell in `pasta`.
std::string saidaDe(const fs::path& pasta, const std::string& comando) {
  const std::string linha = "cd '" + pasta.string() + "' && " + comando + " 2>&1";
  FILE* p = ::popen(linha.c_str(), "r");
  std::string r;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.append(buf, n);
  ::pclose(p);
  return r;
}

// On PATH and answering `--version`: a rustup shim without a toolchain, or
// one that needs the HOME it was installed in, is on PATH and cannot run.
bool utilizavel(const char* programa) {
  gchar* c = g_find_program_in_path(programa);
  if (!c) return false;
  const gchar* argv[] = {c, "--version", nullptr};
  const auto silencio = static_cast<GSpawnFlags>(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL);
  gint estado = -1;
  const gboolean rodou = g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, silencio, nullptr, nullptr,
                                      nullptr, nullptr, &estado, nullptr);
  g_free(c);
  return rodou && g_spawn_check_wait_status(estado, nullptr);
}

class PastaDoProjeto : public ::testing::Test {
protected:
  void SetUp() override {
    gchar* p = g_dir_make_tmp("zerezi-resumo-XXXXXX", nullptr);
    pasta = p;
    g_free(p);
  }
  void TearDown() override { fs::remove_all(pasta); }
  void escrever(const std::string& nome, const std::string& texto) {
    fs::create_directories((pasta / nome).parent_path());
    teste::escreverArquivo((pasta / nome).string(), texto);
  }
  fs::path pasta;
};

TEST_F(PastaDoProjeto, PytestDeVerdade) {
  if (!utilizavel("pytest-3")) GTEST_SKIP() << "pytest-3 does not run here (Debian package python3-pytest)";
  escrever("util.py", "def metade(n):\n"
                      "    assert n % 2 == 0, 'ímpar'\n"
                      "    return n // 2\n");
  escrever("test_calc.py", "import pytest\n"                            // 1
                           "from util import metade\n"                  // 2
                           "\n"                                         // 3
                           "def test_soma():\n"                         // 4
                           "    assert 1 + 1 == 2\n"                    // 5
                           "\n"                                         // 6
                           "def test_falha():\n"                        // 7
                           "    assert 1 + 1 == 3\n"                    // 8
                           "\n"                                         // 9
                           "@pytest.mark.skip(reason='sem rede')\n"     // 10
                           "def test_pulado():\n"                       // 11
                           "    pass\n"                                 // 12
                           "\n"                                         // 13
                           "@pytest.mark.parametrize('n', [1, 2])\n"    // 14
                           "def test_par(n):\n"                         // 15
                           "    assert n % 2 == 0\n"                    // 16
                           "\n"                                         // 17
                           "class TestConta:\n"                         // 18
                           "    def test_metodo(self):\n"               // 19
                           "        assert 2 == 1\n"                    // 20
                           "\n"                                         // 21
                           "def test_via_util():\n"                     // 22
                           "    assert metade(3) == 1\n"                // 23
                           "\n"                                         // 24
                           "@pytest.fixture\n"                          // 25
                           "def banco():\n"                             // 26
                           "    raise RuntimeError('sem banco')\n"      // 27
                           "\n"                                         // 28
                           "def test_com_banco(banco):\n"               // 29
                           "    pass\n");                               // 30
  const std::string saida = saidaDe(pasta, "pytest-3 -p no:cacheprovider --color=yes test_calc.py");
  // The failing test's own line wins over the helper's in another file.
  EXPECT_EQ(blocoDe(saida), "[Resumo dos testes — pytest] 2 passaram, 5 falharam, 1 pulados\n"
                            "Falhas:\n"
                            "- test_calc.py::test_falha (test_calc.py:8)\n"
                            "- test_calc.py::test_par[1] (test_calc.py:16)\n"
                            "- test_calc.py::TestConta::test_metodo (test_calc.py:20)\n"
                            "- test_calc.py::test_via_util (test_calc.py:23)\n"
                            "- test_calc.py::test_com_banco (test_calc.py:27)")
      << saida;
}

TEST_F(PastaDoProjeto, CargoTestDeVerdadeSomaOsBinarios) {
  if (!utilizavel("cargo")) GTEST_SKIP() << "cargo is not installed or does not run";
  escrever("Cargo.toml", "[package]\nname = \"calc\"\nversion = \"0.1.0\"\nedition = \"2021\"\n");
  escrever("src/lib.rs", "pub fn soma(a: i32, b: i32) -> i32 { a + b }\n"     // 1
                         "\n"                                                 // 2
                         "#[cfg(test)]\n"                                     // 3
                         "mod tests {\n"                                      // 4
                         "    use super::*;\n"                                // 5
                         "    #[test]\n"                                      // 6
                         "    fn soma_ok() { assert_eq!(soma(2, 2), 4); }\n"  // 7
                         "    #[test]\n"                                      // 8
                         "    fn soma_errada() {\n"                           // 9
                         "        assert_eq!(soma(2, 2), 5);\n"               // 10
                         "    }\n"                                            // 11
                         "    #[test]\n"                                      // 12
                         "    #[ignore]\n"                                    // 13
                         "    fn lenta() {}\n"                                // 14
                         "}\n");
  escrever("tests/integracao.rs", "#[test]\nfn integra() { assert_eq!(calc::soma(1, 1), 2); }\n");
  const std::string saida = saidaDe(
      pasta, "CARGO_TARGET_DIR='" + (pasta / "alvo").string() + "' cargo test --offline --no-fail-fast --color always");
  EXPECT_EQ(blocoDe(saida), "[Resumo dos testes — cargo test] 2 passaram, 1 falharam, 1 pulados\n"
                            "Falhas:\n"
                            "- tests::soma_errada (src/lib.rs:10)")
      << saida;
}

TEST(ResumoDeTestes, SaidasGuardadasDosOutrosExecutores) {
  struct Caso {
    const char* nome;
    const char* saida;
    const char* bloco;
  };
  const Caso casos[] = {
      {"go test -v", amostras::kGoVerboso,
       "[Resumo dos testes — go test] 2 passaram, 3 falharam, 1 pulados\nFalhas:\n- TestSoma (soma_test.go:12)\n"
       "- TestDivide\n- TestDivide/por_zero"},
      {"go test", amostras::kGoSimples,
       "[Resumo dos testes — go test] 1 falharam\nFalhas:\n- TestSoma (/home/ana/calc/soma_test.go:12)"},
      {"jest", amostras::kJest,
       "[Resumo dos testes — jest] 3 passaram, 1 falharam, 2 pulados\nFalhas:\n"
       "- soma › soma negativos (/home/ana/calc/src/soma.test.js:10)"},
      {"vitest", amostras::kVitest,
       "[Resumo dos testes — vitest] 1 passaram, 1 falharam, 1 pulados\nFalhas:\n"
       "- src/soma.test.ts > soma > soma negativos (src/soma.test.ts:10)"},
      {"phpunit", amostras::kPhpunit,
       "[Resumo dos testes — phpunit] 2 passaram, 2 falharam, 1 pulados\nFalhas:\n"
       "- Tests\\CalculadoraTest::testDivide (/home/ana/calc/src/Calculadora.php:20)\n"
       "- Tests\\CalculadoraTest::testSoma (/home/ana/calc/tests/CalculadoraTest.php:14)"},
      {"dart test", amostras::kDart,
       "[Resumo dos testes — flutter/dart test] 1 passaram, 2 falharam, 1 pulados\nFalhas:\n"
       "- test/soma_test.dart: soma negativos (test/soma_test.dart:10)\n"
       "- test/soma_test.dart: divide (/home/ana/calc/test/divide_test.dart:7)"},
  };
  for (const auto& c : casos) EXPECT_EQ(blocoDe(c.saida), c.bloco) << c.nome;
}

TEST(ResumoDeTestes, CasosDeBorda) {
  struct Caso {
    const char* nome;
    std::string saida;
    const char* bloco;
  };
  const Caso casos[] = {
      {"two cargo binaries add up",
       "test result: ok. 3 passed; 0 failed; 1 ignored; 0 measured\n"
       "test a::b ... FAILED\n"
       "test result: FAILED. 2 passed; 1 failed; 0 ignored; 0 measured\n",
       "[Resumo dos testes — cargo test] 5 passaram, 1 falharam, 1 pulados\nFalhas:\n- a::b"},
      {"panic lines with and without the thread id",
       "test a::velho ... FAILED\ntest a::novo ... FAILED\n"
       "thread 'a::velho' panicked at 'boom', src/a.rs:3:5\n"
       "thread 'a::novo' (812) panicked at src/a.rs:9:5:\n",
       "[Resumo dos testes — cargo test] 0 passaram, 2 falharam, 0 pulados\nFalhas:\n- a::velho (src/a.rs:3)\n"
       "- a::novo (src/a.rs:9)"},
      {"cargo killed before its result line counts the failures it named",
       "test a::x ... FAILED\ntest a::y ... FAILED\ntest a::x ... FAILED\n",
       "[Resumo dos testes — cargo test] 0 passaram, 2 falharam, 0 pulados\nFalhas:\n- a::x\n- a::y"},
      {"a go package that failed without a named test", "FAIL example.com/pkg 0.01s\n",
       "[Resumo dos testes — go test] 0 falharam\nFalhas:\n- pacote example.com/pkg (sem teste nomeado)"},
      {"pytest without its summary line leaves passed and skipped out",
       "FAILED tests/test_a.py::test_x - assert 1 == 2\n",
       "[Resumo dos testes — pytest] 1 falharam\nFalhas:\n- tests/test_a.py::test_x"},
      {"a parametrised pytest failure finds the section of its base name",
       "___________ test_p ___________\n\n"
       "conftest.py:4: in fixture\ntests/test_p.py:9: AssertionError\n"
       "=== 1 failed in 0.01s ===\nFAILED tests/test_p.py::test_p[a-b] - x\n",
       "[Resumo dos testes — pytest] 0 passaram, 1 falharam\nFalhas:\n- tests/test_p.py::test_p[a-b] (tests/test_p.py:9)"},
      {"terminal colours around the verdicts",
       "\x1b[31m--- FAIL: TestX (0.00s)\x1b[0m\r\n\x1b[32m--- PASS: TestY (0.00s)\x1b[0m\r\n",
       "[Resumo dos testes — go test] 1 passaram, 1 falharam\nFalhas:\n- TestX"},
      {"jest without totals counts its crossed tests", "  ✕ soma (3 ms)\n  × divide\n  ● Console\n\n  at x (a.js:1:1)\n",
       "[Resumo dos testes — jest] 2 falharam\nFalhas:\n- soma\n- divide"},
      {"a suite that failed to run has no location", "Tests: 0 total\n  ● Test suite failed to run\n\n  at x (a.js:1:1)\n",
       "[Resumo dos testes — jest] 0 passaram, 0 falharam, 0 pulados\nFalhas:\n- Test suite failed to run"},
      {"phpunit all green", "OK (12 tests, 30 assertions)\n", "[Resumo dos testes — phpunit] 12 passaram, 0 falharam, 0 pulados"},
      {"no runner", "make: Nothing to be done for 'all'.\n", "(nenhum executor)"},
  };
  for (const auto& c : casos) EXPECT_EQ(blocoDe(c.saida), c.bloco) << c.nome;

  ResumoDeTestes vazio{"pytest", std::nullopt, std::nullopt, std::nullopt, {}};
  EXPECT_EQ(vazio.bloco("pytest -q"), "[Resumo dos testes — pytest: pytest -q] totais não informados");
}

TEST(ResumoDeTestes, QuarentaFalhasMostramTrinta) {
  std::string saida;
  for (int i = 0; i < 40; ++i) saida += "test t" + std::to_string(i) + " ... FAILED\n";
  const std::string bloco = blocoDe(saida);
  EXPECT_NE(bloco.find("\n- t29\n- … mais 10"), std::string::npos) << bloco;
  EXPECT_EQ(bloco.find("t30"), std::string::npos);
  EXPECT_TRUE(bloco.ends_with("- … mais 10"));
}

TEST(ResumoDeTestes, OQueAValidacaoDaAoModelo) {
  const std::string semTeste = "$ npm run lint\nsem problemas";
  EXPECT_EQ(saidaComResumoDeTestes({semTeste}, "/home/ana/calc"), semTeste)
      << "no summary and no \"Saída completa\" line without a runner";

  const std::string jest = std::string("$ npx jest\n") + amostras::kJest;
  const std::string so = saidaComResumoDeTestes({jest}, "/home/ana/calc");
  EXPECT_TRUE(so.starts_with("[Resumo dos testes — jest] 3 passaram")) << "one output: no command in the block";
  EXPECT_NE(so.find("- soma › soma negativos (src/soma.test.js:10)\n\n--- Saída completa ---\n$ npx jest\n"),
            std::string::npos)
      << so;
  EXPECT_NE(so.find("(/home/ana/calc/src/soma.test.js:10:26)"), std::string::npos)
      << "the full output keeps its paths";

  const std::string go = std::string("$ go test ./...\n") + amostras::kGoSimples;
  const std::string duas = saidaComResumoDeTestes({semTeste, jest, go}, "/home/ana/calc/");
  EXPECT_TRUE(duas.starts_with("[Resumo dos testes — jest: npx jest] "));
  EXPECT_NE(duas.find("\n\n[Resumo dos testes — go test: go test ./...] 1 falharam\nFalhas:\n- TestSoma (soma_test.go:12)"
                      "\n\n--- Saída completa ---\n$ npm run lint\nsem problemas\n\n$ npx jest\n"),
            std::string::npos)
      << "a root ending in / gets no second separator";

  const std::string windows = "$ go test\n--- FAIL: TestW (0.00s)\n    C:\\calc\\w_test.go:3: x\n";
  EXPECT_NE(saidaComResumoDeTestes({windows}, "C:\\calc").find("- TestW (w_test.go:3)"), std::string::npos);
}

} // namespace
