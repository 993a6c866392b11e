#include "core/terminal/comando_no_terminal.hpp"
#include "core/terminal/tela_da_execucao.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/terminal/captura_de_comando.hpp"
#include "core/terminal/unidades_utf16.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;

const std::string kMarca = "printf '\\n[zerezi id=x1 rc=%s]\\n' \"$?\"";

TEST(ComandoComMarca, FollowsOnlyCommandsThatCanBeFollowed) {
  struct Caso {
    std::string comando;
    std::string esperado;
  };
  const Caso casos[] = {
      {"ls", "ls; " + kMarca},
      {"ls ;  ; \t", "ls; " + kMarca},
      {"sleep 5 &", "sleep 5 & " + kMarca},
      {"cat x |", "cat x |"},
      {"make &&", "make &&"},
      {"echo a \\", "echo a \\"},
      {"  ", "  "},
  };
  for (const auto& c : casos) EXPECT_EQ(comandoComMarca(c.comando, std::string("x1")), c.esperado) << c.comando;
  EXPECT_EQ(comandoComMarca("ls", std::nullopt), "ls; printf '\\n[zerezi rc=%s]\\n' \"$?\"");
  for (const std::string& ruim : std::vector<std::string>{"", "a b", "a;b", "ção", std::string(81, 'a')})
    EXPECT_THROW(comandoComMarca("ls", ruim), std::invalid_argument) << ruim;
}

TEST(CodigoDaExecucao, TakesOnlyAPrintedMarkerWithThisRunsId) {
  const std::string eco = "$ ls; " + kMarca + "\r\n";
  EXPECT_EQ(codigoDaExecucao(eco, std::string("x1")), std::nullopt);
  EXPECT_EQ(codigoDaExecucao(eco + "a\r\n\r\n[zerezi id=x1 rc=0]\r\n", std::string("x1")), 0);
  EXPECT_EQ(codigoDaExecucao("\r[zerezi id=x1 rc=-2]", std::string("x1")), -2);
  // Another run's marker, a marker without id, one not at a line start.
  EXPECT_EQ(codigoDaExecucao("\n[zerezi id=x2 rc=0]\n", std::string("x1")), std::nullopt);
  EXPECT_EQ(codigoDaExecucao("\n[zerezi rc=0]\n", std::string("x1")), std::nullopt);
  EXPECT_EQ(codigoDaExecucao("eco [zerezi id=x1 rc=0]\n", std::string("x1")), std::nullopt);
  EXPECT_EQ(codigoDaExecucao("\n[zerezi id=x1-b rc=1]\n", std::string("x1")), std::nullopt);
  EXPECT_EQ(codigoDaExecucao("\n[zerezi rc=3]\n", std::nullopt), 3);
  EXPECT_EQ(codigoDaExecucao("\n[zerezi id=x1 rc=3]\n", std::nullopt), std::nullopt);
}

TEST(NovoIdDaExecucao, IsAValidMarkerIdThatDoesNotRepeat) {
  const auto a = novoIdDaExecucao();
  const auto b = novoIdDaExecucao();
  EXPECT_EQ(a.size(), 32u);
  EXPECT_NE(a, b);
  EXPECT_NO_THROW(comandoComMarca("ls", a));
}

TEST(AspasDeShell, QuotesOneWordAndTheFolderPrefix) {
  EXPECT_EQ(aspasDeShell("it's"), "'it'\\''s'");
  EXPECT_EQ(aspasDeShell(""), "''");
  EXPECT_EQ(comandoNaPasta("make", std::string(" /tmp/o'k ")), "cd -- '/tmp/o'\"'\"'k' && make");
  EXPECT_EQ(comandoNaPasta("make", std::string("  ")), "make");
  EXPECT_EQ(comandoNaPasta("make", std::nullopt), "make");
  EXPECT_EQ(comandoNaPasta("", std::string("/tmp")), "");
}

TEST(SilencioMaximo, SyntaxChecksGetLessThanInstalls) {
  struct Caso {
    const char* comando;
    std::chrono::milliseconds limite;
  };
  const Caso casos[] = {
      {"node --check app.js", 45s},
      {"  PHP -l index.php", 45s},
      {"python3 -m py_compile x.py", 45s},
      {"python -c \"import ast; ast.parse(open('a').read())\"", 45s},
      {"python3 -c 'print(1)'", 300s},
      {"npm install", 300s},
      {"nodemon --check", 300s},
  };
  for (const auto& c : casos) EXPECT_EQ(silencioMaximoParaComando(c.comando), c.limite) << c.comando;
}

TEST(PareceEsperandoResposta, ReadsTheLastLineOnScreen) {
  struct Caso {
    const char* texto;
    bool esperando;
  };
  const Caso casos[] = {
      {"Password: ", true},
      {"Senha:\r\n", false},
      {"Continuar? [s/N] ", true},
      {"Overwrite (y/n)", true},
      {"Deseja continuar? sim ou não", true},
      {"build ok\r\n\r\n> ", true},
      {"❯ ", true},
      {"compilando 3/10", false},
      {"", false},
      {"pergunta?\r\n   \r\n", false},
      {"linha\r\n\r\n   ", false},
  };
  for (const auto& c : casos) EXPECT_EQ(pareceEsperandoResposta(c.texto), c.esperando) << c.texto;
  EXPECT_FALSE(pareceEsperandoResposta(std::string(301, 'a') + ":"));
}

// ---- the capture ----

TEST(CapturaDeComando, KeepsHeadAndTailOfAFloodAndCountsAll) {
  CapturaDeComando c;
  std::string tudo;
  for (int i = 0; i < 1000; ++i) {
    std::string pedaco(1000, static_cast<char>('a' + i % 26));
    tudo += pedaco;
    c.write(pedaco);
  }
  EXPECT_EQ(c.recebidos(), 1000000u);
  EXPECT_TRUE(c.cortado());
  const std::string aviso = "\n[... 1000000 caracteres no total; miolo cortado ...]\n";
  EXPECT_EQ(c.toString(), tudo.substr(0, 200000) + aviso + tudo.substr(800000));
  EXPECT_EQ(c.cauda(), tudo.substr(1000000 - 4000));

  CapturaDeComando pequena;
  pequena.write("abc");
  pequena.write("");
  EXPECT_EQ(pequena.toString(), "abc");
  EXPECT_FALSE(pequena.cortado());
}

TEST(CapturaDeComando, NeverSplitsACharacterAtItsCuts) {
  const std::string emoji = "\xF0\x9F\x98\x80"; // two units
  struct Caso {
    const char* nome;
    std::vector<std::string> pedacos;
    std::size_t teto;
    std::string esperado;
  };
  const std::string aviso = "\n[... 9 caracteres no total; miolo cortado ...]\n";
  const Caso casos[] = {
      // The head has room for one more unit: the pair goes whole to the tail.
      {"cabeca", {"abc" + emoji + "de"}, 8, "abc" + emoji + "de"},
      // Dropping one unit off a tail that starts with a pair drops the pair.
      {"cauda", {"abcd", emoji + "e", "fg"}, 8, "abcd" + aviso + "efg"},
      // A chunk longer than half the cap keeps its end, starting past a pair.
      {"longo", {"abcd", emoji + "abc"}, 8, "abcd" + aviso + "abc"},
  };
  for (const auto& c : casos) {
    CapturaDeComando cap(c.teto);
    for (const auto& p : c.pedacos) cap.write(p);
    EXPECT_EQ(cap.toString(), c.esperado) << c.nome;
  }
  EXPECT_EQ(terminal_utf16::inicioDoSufixo(emoji + "ab", 3), 4u);
  EXPECT_EQ(terminal_utf16::bytesDoPrefixo("ab" + emoji, 3), 2u);
}

TEST(CapturaDeComando, WakesOnceWhenAChunkMayHoldTheMarker) {
  CapturaDeComando c;
  int avisos = 0;
  c.aviso = [&] { ++avisos; };
  c.write("compilando\n");
  EXPECT_EQ(avisos, 0);
  c.write("\n[zerezi id=a rc=0]\n");
  c.write("rc=1");
  EXPECT_EQ(avisos, 1);
}

} // namespace
} // namespace zerezi

namespace zerezi {
namespace {

// The screen's filter sees the shell's output in chunks of any size: a marker
// split anywhere is still hidden, and nothing else is lost.
TEST(OcultadorDaExecucao, HidesTheRunsPlumbingWhereverTheChunksSplit) {
  const std::string eco = "cd -- '/p/gh tools' && make; " + comandoDaMarca("k1") + "\r\n";
  const std::string saida = "a;b c p\r\n[zerezi id=k0 rc=1]\r\n[zerezi id=k1 rc=x]\r\nfim";
  const std::string fluxo = eco + saida + "\r\n[zerezi id=k1 rc=-2]\r\n$ depois\r\n";
  const std::string esperado = "make\r\n" + saida + "$ depois\r\n";
  for (std::size_t passo : {fluxo.size(), std::size_t(1), std::size_t(2), std::size_t(7)}) {
    OcultadorDaExecucao o;
    o.esperar("cd -- '/p/gh tools' && ", "k1");
    std::string tela;
    for (std::size_t i = 0; i < fluxo.size(); i += passo) tela += o.filtrar(std::string_view(fluxo).substr(i, passo));
    EXPECT_EQ(tela, esperado) << passo;
    // After the marker the screen gets the shell's text as it comes.
    EXPECT_EQ(o.filtrar("[zerezi id=k1 rc=0]\r\n"), "[zerezi id=k1 rc=0]\r\n");
  }
  // Printed before the echoed line (a job's output), the marker shows.
  OcultadorDaExecucao o;
  o.esperar("", "k1");
  EXPECT_EQ(o.filtrar("\r\n[zerezi id=k1 rc=0]\r\n"), "\r\n[zerezi id=k1 rc=0]\r\n");
}

} // namespace
} // namespace zerezi
