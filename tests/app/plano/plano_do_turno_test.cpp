// The plan a message carries: its encoding and when it may be approved.
#include <gtest/gtest.h>

#include <string>

#include "core/memoria_projeto/plano_do_turno.hpp"

namespace {

using zerezi::PlanoDoTurno;

TEST(PlanoDoTurno, ReadsBackWhatItEncodesAndRefusesMalformedParts) {
  const PlanoDoTurno p{"passos", "aprovado", "aparelho-1", "aprov-1"};
  EXPECT_EQ(PlanoDoTurno::ler(p.codificar()), p);
  EXPECT_EQ(PlanoDoTurno{"x"}.codificar(), R"({"texto":"x","estado":"rascunho"})");
  EXPECT_EQ(p.codificar(), R"({"texto":"passos","estado":"aprovado","executor":"aparelho-1","aprovacao_id":"aprov-1"})");
  for (const std::optional<std::string>& ruim :
       {std::optional<std::string>(), std::optional<std::string>("[]"), std::optional<std::string>("{nada"),
        std::optional<std::string>(R"({"texto":1,"estado":"rascunho"})"),
        std::optional<std::string>(R"({"texto":"x","estado":"feito"})"),
        std::optional<std::string>(R"({"texto":")" + std::string(32001, 'x') + R"(","estado":"rascunho"})"),
        std::optional<std::string>(""), std::optional<std::string>("{}"),
        std::optional<std::string>(R"({"texto":"x"})")}) {
    EXPECT_FALSE(PlanoDoTurno::ler(ruim)) << ruim.value_or("(nada)");
  }
}

TEST(PlanoDoTurno, ReadsUpToItsLimitsInUtf16Units) {
  // 32,000 units of "ç" (two bytes each) are still a plan; one more is not.
  std::string limite;
  for (int i = 0; i < 32000; ++i) limite += "ç";
  EXPECT_TRUE(PlanoDoTurno::ler(PlanoDoTurno{limite}.codificar()));
  EXPECT_FALSE(PlanoDoTurno::ler(PlanoDoTurno{limite + "x"}.codificar()));
  // A valid plan padded with blanks past 200,000 characters is refused whole.
  std::string longo = PlanoDoTurno{"x"}.codificar();
  EXPECT_TRUE(PlanoDoTurno::ler(longo + std::string(200000 - longo.size(), ' ')));
  EXPECT_FALSE(PlanoDoTurno::ler(longo + std::string(200001 - longo.size(), ' ')));
  const auto numero = PlanoDoTurno::ler(R"({"texto":"x","estado":"rascunho","executor":7,"aprovacao_id":null})");
  ASSERT_TRUE(numero);
  EXPECT_EQ(numero->executor, "");
  EXPECT_EQ(numero->aprovacaoId, "");
}

TEST(PlanoDoTurno, ADraftNeedsHeadingsForStepsFilesAndRisks) {
  const std::vector<std::pair<std::string, bool>> casos{
      {"## Passos\n1. a\n## Arquivos\n- b\n## Riscos\n- c", true},
      {"**Steps:** a\n**Files**\n- b\nRisks:\n- c", true},
      {"### passos：\nARQUIVOS\n# riscos", true},
      {"## Passos\n## Arquivos\n", false},
      {"Os passos são simples, os arquivos poucos e os riscos nenhuns.", false},
      {"## Passos\n**Arquivos**:\nriscos：", true},
      {"   ### STEPS\nFiles\nRisks", true},
      {"1. Passos:\nArquivos:\nRiscos:", false},
      {"Passos:\nArquivos:\nRiscos principais:", false},
      {"Passos:\n** Arquivos:\nRiscos:", false},
      {"Passos:\nArquivos **:\nRiscos:", false},
      {"Passos:\r\nArquivos\r\nRiscos:\r\n", true},
  };
  for (const auto& [texto, pode] : casos) EXPECT_EQ(PlanoDoTurno{texto}.podeAprovar(), pode) << texto;
  const PlanoDoTurno aprovado{"## Passos\n## Arquivos\n## Riscos", "aprovado"};
  EXPECT_TRUE(aprovado.estruturaValida());
  EXPECT_FALSE(aprovado.podeEditar());
  EXPECT_FALSE(aprovado.podeAprovar());
}

} // namespace
