// What the model reads of a command's output: the record of the run, the
// decoded bytes and the excerpt.
#include <gtest/gtest.h>

#include "base/texto.hpp"
#include "core/terminal/decodificacao_da_saida.hpp"
#include "core/terminal/recorte_para_o_modelo.hpp"
#include "core/terminal/saida_do_comando.hpp"

namespace zerezi {
namespace {

TEST(SaidaParaOModelo, TheRunRecordDropsEndMarkersAndTellsSuccess) {
  struct Caso {
    SaidaDoComando saida;
    const char* limpo;
    bool certo;
  };
  const Caso casos[] = {
      {{.texto = "oi\r\n[zerezi rc=0]\r\n", .codigo = 0}, "oi", true},
      {{.texto = "a\n[zerezi id=ck_1-a rc=2]\nb  \n\n", .codigo = 2}, "a\nb", false},
      {{.texto = "[zerezi rc=-1]\nx", .codigo = -1}, "\nx", false},
      {{.texto = "fica [zerezi rc=%s] no eco", .codigo = std::nullopt}, "fica [zerezi rc=%s] no eco", true},
      {{.texto = "Rodando...", .expirou = true}, "Rodando...", false},
      {{.texto = "parte", .terminalCaiu = true}, "parte", false},
      {{.texto = "bash: foo: command not found"}, "bash: foo: command not found", false},
      {{.texto = "bash: foo: command not found\n[zerezi rc=0]", .codigo = 0}, "bash: foo: command not found", true},
      {{.texto = "Nome do projeto? ", .esperandoResposta = true}, "Nome do projeto?", true},
      {{.texto = "  recuado\f\v\u00a0\n[zerezi rc=0]\n", .codigo = 0}, "  recuado", true},
      {{.texto = " \n\t", .codigo = 0}, "", true},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(c.saida.textoLimpo(), c.limpo) << c.saida.texto;
    EXPECT_EQ(c.saida.deuCerto(), c.certo) << c.saida.texto;
  }
}

// A run whose id is known: the echoed line, the escapes, the marker and the
// prompt after it are the terminal's, everything else the command's.
TEST(SaidaParaOModelo, AKnownRunKeepsOnlyWhatTheCommandPrinted) {
  const std::string eco = "\x1b[?2004l\rcd -- '/home/ana/gh tools/app' && make; printf '\\n[zerezi id=k1 rc=%s]\\n' "
                          "\"$?\"\r\n";
  const std::string fim = "\r\n[zerezi id=k1 rc=2]\r\n\x1b]0;ana@pc: ~/app\x07\x1b[01;32mana@pc\x1b[00m:~/app$ ";
  struct Caso {
    std::string texto;
    const char* limpo;
  };
  const Caso casos[] = {
      {eco + "\x1b[1;31merro:\x1b[0m falhou\r\n" + fim, "erro: falhou"},
      // Lines that only look like the terminal's stay.
      {eco + "  [zerezi id=k0 rc=0]\r\n[zerezi rc=1]\r\n$ echo\r\ncd -- '/x' && y\r\n" + fim,
       "  [zerezi id=k0 rc=0]\n[zerezi rc=1]\n$ echo\ncd -- '/x' && y"},
      {eco + "sem quebra" + fim, "sem quebra"},
      {eco + fim, ""},
      // No echo (a shell that does not echo) and no marker (still running).
      {"saída\r\n[zerezi id=k1 rc=0]\r\n$ ", "saída"},
      {eco + "parcial\r\n", "parcial"},
  };
  for (const auto& c : casos) {
    const SaidaDoComando s{.texto = c.texto, .codigo = 2, .id = "k1"};
    EXPECT_EQ(s.textoLimpo(), c.limpo) << c.texto;
  }
}

TEST(SaidaParaOModelo, BytesAndPowerShellErrorsBecomeReadableText) {
  EXPECT_EQ(decodificarSaidaDeComando("ação"), "ação");
  EXPECT_EQ(decodificarSaidaDeComando("a\xff" "b\xc3"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
  EXPECT_EQ(decodificarSaidaDeComando(std::string("a\0b", 3)), std::string("a\0b", 3));

  EXPECT_EQ(textoLegivelDoPowerShell("sem nada"), "sem nada");
  const std::string semErro = "#< CLIXML\n<Objs><S S=\"progress\">x</S></Objs>";
  EXPECT_EQ(textoLegivelDoPowerShell(semErro), semErro);
  EXPECT_EQ(textoLegivelDoPowerShell("#< CLIXML\n<Objs><S S=\"Error\">a &lt;b&gt; &amp;quot;_x000D__x000A_</S>"
                                     "<S S=\"Error\">c\nd_x000A_</S><S S=\"Error\">&quot;&apos;</S></Objs>"),
            "a <b> &quot;\nc\nd\n\"'");
  const std::string branco = "#< CLIXML\n<S S=\"Error\">_x000A_</S>";
  EXPECT_EQ(textoLegivelDoPowerShell(branco), branco);
}

TEST(SaidaParaOModelo, TheScreenKeepsEachLinesLastStateAndCutsLongLines) {
  EXPECT_EQ(comoNaTela("10%\r50%\r100%\npronto\r\n"), "100%\npronto\n");
  EXPECT_EQ(comoNaTela("a\r\r\nb\r\rc\r\n\r"), "a\nc\n");
  EXPECT_EQ(comoNaTela("sem retorno"), "sem retorno");
  EXPECT_EQ(milhar(0), "0");
  EXPECT_EQ(milhar(999), "999");
  EXPECT_EQ(milhar(1000), "1.000");
  EXPECT_EQ(milhar(1234567), "1.234.567");

  EXPECT_EQ(_encurtarLinhas("abcdef\nab", 4), "abcd … 2 caracteres omitidos nesta linha\nab");
  EXPECT_EQ(_encurtarLinhas("abcd\nabcd", 4), "abcd\nabcd");
  EXPECT_EQ(_encurtarLinhas("abcdef", 6), "abcdef");
  // Counted in UTF-16 units, never splitting a pair.
  EXPECT_EQ(_encurtarLinhas("ção😀x\n", 4), "ção … 3 caracteres omitidos nesta linha\n");
}

TEST(SaidaParaOModelo, ALongLogKeepsHeadTailAndTheErrorLinesOfItsMiddle) {
  std::string log;
  for (int i = 0; log.size() < 50000; ++i) log += "linha comum " + std::to_string(i) + "\n";
  const std::string erro = "Traceback (most recent call last): File \"app.py\", line 3";
  log += erro + "\n";
  log += "  aviso: " + std::string(400, 'w') + "\n";
  while (log.size() < 100000) log += "mais uma linha\n";
  log += "FIM";

  const std::string r = recorteParaOModelo(log);
  EXPECT_LT(base::comprimentoUtf16(r), 16000u + 400u);
  EXPECT_EQ(r.substr(0, 2666), log.substr(0, 2666));
  EXPECT_TRUE(r.ends_with("mais uma linha\nFIM"));
  const auto aviso = r.find("caracteres omitidos de 100.");
  ASSERT_NE(aviso, std::string::npos) << r.substr(0, 3000);
  const auto cabecalho = r.find("[linhas de erro/aviso do trecho omitido]\n" + erro + "\n  aviso: " + std::string(291, 'w') + "…\n");
  EXPECT_NE(cabecalho, std::string::npos);
  EXPECT_GT(cabecalho, aviso);
  // The tail starts at a line start.
  const auto depois = r.find("…\n", cabecalho);
  EXPECT_EQ(r.substr(depois + std::string("…\n").size(), 15), "mais uma linha\n");

  EXPECT_EQ(recorteParaOModelo("curto\r\nok"), "curto\nok");
  EXPECT_EQ(recorteParaOModelo(std::string(16000, 'x'), 16000, 20000), std::string(16000, 'x'));
  // A tiny cap counts as 2000.
  EXPECT_LT(recorteParaOModelo(log, 10).size(), 2600u);
}

TEST(SaidaParaOModelo, AFloodOfOneLongLineIsShortenedBeforeItIsCut) {
  const std::string barra = std::string(300000, '#');
  const std::string r = recorteParaOModelo("inicio\n" + barra + "\nfim");
  EXPECT_EQ(r, "inicio\n" + std::string(2000, '#') + " … 298.000 caracteres omitidos nesta linha\nfim");
}

} // namespace
} // namespace zerezi
