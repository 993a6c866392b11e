// The plan a message carries: its encoding and when it may be approved.
#include <gtest/gtest.h>

#include <string>

#include "core/memoria_projeto/plano_do_turno.hpp"

namespace {

using zerezi::PlanoDoTurno;

TEST(PlanoDoTurno, ReadsBackWhatItEncodesAndRefusesMalformedParts) {
  const PlanoDoTurno p{"passos", "aprovado", "aparelho-1", "aprov-1"};
  EXPECT_EQ(PlanoDoTurno::ler(p.codificar()), p);
  EXPECT_EQ(PlanoDoTurno{"x"}.codificar(), R"({"estado":"rascunho","texto":"x"})");
  for (const std::optional<std::string>& ruim :
       {std::optional<std::string>(), std::optional<std::string>("[]"), std::optional<std::string>("{nada"),
        std::optional<std::string>(R"({"texto":1,"estado":"rascunho"})"),
        std::optional<std::string>(R"({"texto":"x","estado":"feito"})"),
        std::optional<std::string>(R"({"texto":")" + std::string(32001, 'x') + R"(","estado":"rascunho"})")}) {
    EXPECT_FALSE(PlanoDoTurno::ler(ruim)) << ruim.value_or("(nada)");
  }
}

TEST(PlanoDoTurno, ADraftNeedsHeadingsForStepsFilesAndRisks) {
  const std::vector<std::pair<std::string, bool>> casos{
      {"## Passos\n1. a\n## Arquivos\n- b\n## Riscos\n- c", true},
      {"**Steps:** a\n**Files**\n- b\nRisks:\n- c", true},
      {"### passos：\nARQUIVOS\n# riscos", true},
      {"## Passos\n## Arquivos\n", false},
      {"Os passos são simples, os arquivos poucos e os riscos nenhuns.", false},
  };
  for (const auto& [texto, pode] : casos) EXPECT_EQ(PlanoDoTurno{texto}.podeAprovar(), pode) << texto;
  EXPECT_FALSE((PlanoDoTurno{"## Passos\n## Arquivos\n## Riscos", "aprovado"}.podeAprovar()));
}

} // namespace
