// What the terminal view reads off a shell's output: compiler problems,
// test-run counts and the file reference under a tapped column.
#include <gtest/gtest.h>

#include "core/area_trabalho/area_trabalho.hpp"
#include "core/area_trabalho/visualizadores_de_arquivo.hpp"
#include "core/governanca/conclusao/leitor_resultado_testes.hpp"
#include "core/inteligencia/problemas_de_codigo.hpp"

namespace {

using zerezi::LeitorResultadoTestes;
using zerezi::ProblemaCodigo;
using zerezi::ProblemMatcherZerezi;
using zerezi::ReferenciaArquivoTerminal;
using zerezi::ResumoTestes;
using zerezi::SeveridadeProblema;

TEST(ProblemasDoTerminal, LinhasDeCompiladoresComEscapesESeveridades) {
  const std::string saida =
      "\x1b[1msrc/app.ts:12:5 - \x1b[31merror\x1b[0m TS2322: Type 'string' is not assignable [ts2322]\r\n"
      "lib/a.rs:3:9: warning: unused variable `x`\n"
      "\n"
      "  main.c:7:1: info: note here\r\r\n"
      "tests/x.py:40:2: aviso: algo estranho\n"
      "b.go:1:1 - \n"               // no message: not a problem
      "nothing to see: here 12:3\n" // not path:line:col
      "Cargo.toml:oops:2: error: bad\n";
  const auto p = ProblemMatcherZerezi::analisar(saida);
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[0], (ProblemaCodigo{"src/app.ts", 12, 5, "TS2322: Type 'string' is not assignable",
                                  SeveridadeProblema::erro, "ts2322"}));
  EXPECT_EQ(p[1].caminho, "lib/a.rs");
  EXPECT_EQ(p[1].severidade, SeveridadeProblema::aviso);
  EXPECT_EQ(p[1].mensagem, "unused variable `x`");
  EXPECT_EQ(p[2].caminho, "main.c");
  EXPECT_EQ(p[2].severidade, SeveridadeProblema::informacao);
  EXPECT_EQ(p[3].severidade, SeveridadeProblema::aviso);
  EXPECT_EQ(p[3].linha, 40);
}

TEST(ResultadoDeTestes, ContagensDosExecutores) {
  struct Caso {
    const char* saida;
    std::optional<int> codigo;
    ResumoTestes esperado;
  };
  const Caso casos[] = {
      {"==== 1,204 passed, 3 failed, 12 skipped in 4.2s ====", 1, {1204, 3, 12, false}},
      {"Tests:       2 failed, 40 passed, 42 total", 1, {40, 2, 0, false}},
      {"Tests: 1,024 passed", 0, {1024, 0, 0, true}},
      {"  15 passing (30ms)\n  1 pending", 0, {15, 0, 0, true}},
      {"9 aprovados, 1 ignorado", 0, {9, 0, 1, true}},
      {"test result: ok. 8 passed; 0 failed; 2 ignored", 0, {8, 0, 2, true}},
      // The runner's running "+N -M" pair wins over words printed before it.
      {"1 passed\n00:01 +3: a\n00:02 +7 -1: Some tests failed.", 1, {7, 1, 0, false}},
      {"+12 -1", std::nullopt, {12, 1, 0, false}},
      // The runner's own verdict wins over a count read from a log line.
      {"3 failed earlier in the log\nAll tests passed!", 0, {0, 3, 0, true}},
      {"3 failed earlier in the log\nAll tests passed!", 1, {0, 3, 0, false}},
      // Without an exit code nothing is a success, not even a clean run.
      {"test result: ok. 8 passed; 0 failed; 2 ignored", std::nullopt, {8, 0, 2, false}},
      {"Compiling...\nFinished", std::nullopt, {0, 0, 0, false}},
      {"Compiling...\nFinished", 0, {0, 0, 0, true}},
  };
  for (const auto& c : casos)
    EXPECT_EQ(LeitorResultadoTestes::analisar(c.saida, c.codigo), c.esperado)
        << c.saida << " / " << (c.codigo ? std::to_string(*c.codigo) : "sem código");
}

TEST(ReferenciaNoTerminal, OCaminhoSobAColunaTocada) {
  struct Caso {
    const char* linha;
    int coluna;
    std::optional<ReferenciaArquivoTerminal> esperada;
  };
  const Caso casos[] = {
      {"src/main.cpp:42:7: error: x", 3, ReferenciaArquivoTerminal{"src/main.cpp", 42}},
      {"src/main.cpp:42:7: error: x", 14, ReferenciaArquivoTerminal{"src/main.cpp", 42}}, // on the line number
      {"src/main.cpp:42:7: error: x", 25, std::nullopt},                                 // on the message
      {"    at Object.<anonymous> (/home/u/p/index.js:10:15)", 30, ReferenciaArquivoTerminal{"/home/u/p/index.js", 10}},
      {"Erro em lib/util.py:3", 12, ReferenciaArquivoTerminal{"lib/util.py", 3}},
      {"Erro em lib/util.py:3", 1, std::nullopt}, // on "Erro", cut off by " em "
      {"\x1b[31m  --> src/lib.rs:8:1\x1b[0m", 8, ReferenciaArquivoTerminal{"src/lib.rs", 8}},
      {"a.txt:0", 1, ReferenciaArquivoTerminal{"a.txt", 1}},
      {"café/ação.ts:5 falhou", 3, ReferenciaArquivoTerminal{"café/ação.ts", 5}}, // columns are characters
      {"no reference here", 3, std::nullopt},
  };
  for (const auto& c : casos)
    EXPECT_EQ(zerezi::referenciaDeTerminal(c.linha, c.coluna), c.esperada) << c.linha << " @" << c.coluna;
}

TEST(VisualizadoresDeArquivo, UmaAbaPorArquivoAteODoze) {
  auto& v = zerezi::VisualizadoresDeArquivo::instance();
  using zerezi::area_trabalho::ArquivoVisualizavel;
  v.definir({.caminhoLocal = "/p/a.cpp", .nome = "a.cpp", .caminhoNoProjeto = "/p/a.cpp", .texto = {}, .linha = 3},
            "c1");
  v.definir({.caminhoLocal = "/p/b.cpp", .nome = "b.cpp", .caminhoNoProjeto = "/p/b.cpp", .texto = {}, .linha = 1},
            "c1");
  v.definir({.caminhoLocal = "/p/a.cpp", .nome = "a.cpp", .caminhoNoProjeto = "/p/a.cpp", .texto = {}, .linha = 9},
            "c1");
  const auto* abas = v.abasDe("c1");
  ASSERT_NE(abas, nullptr);
  ASSERT_EQ(abas->arquivos.size(), 2u);
  EXPECT_EQ(abas->selecionada, 0u);
  EXPECT_EQ(abas->arquivos[0].linha, 9);
  for (int i = 0; i < 20; ++i)
    v.definir({.caminhoLocal = "/q/" + std::to_string(i), .nome = "", .caminhoNoProjeto = "", .texto = {}, .linha = 1},
              "");
  abas = v.abasDe(zerezi::AreaTrabalho::kChaveAvulsa);
  ASSERT_NE(abas, nullptr);
  EXPECT_EQ(abas->arquivos.size(), 12u);
  EXPECT_EQ(abas->arquivos.front().caminhoLocal, "/q/8");
  EXPECT_EQ(abas->selecionada, 11u);
}

} // namespace
