// The screens' writers of numbers that do not follow the interface language:
// style-sheet colours, which GTK's parser reads with a point, and the short
// figures the screens always wrote with one. GTK leaves LC_NUMERIC with the
// person's locale, so each is checked under one that writes a comma.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/comum/locale_com_virgula.hpp"
#include "ui/analytics/graficos/graficos.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/revisao_de_codigo/pecas_da_revisao.hpp"
#include "ui/uso/pecas_do_uso.hpp"
#include "ui/vista/tema.hpp"

namespace numeros_escritos_teste {
namespace {

using namespace zerezi;

TEST(NumerosEscritosNaTela, ColoursAndShortFiguresKeepThePointUnderALocaleThatWritesAComma) {
  const teste::NumerosComVirgula virgula;
  if (!virgula.ativo()) GTEST_SKIP() << "no locale with a decimal comma can be made here";
  struct Caso {
    std::string escrito;
    const char* esperado;
  } casos[] = {
      {corCss(0xFF2563EBu, 0.16), "rgba(37,99,235,0.16)"},
      {corCss(0xFF2563EBu, 0.5), "rgba(37,99,235,0.5)"},
      {corCss(0xFF2563EBu, 1.7), "rgba(37,99,235,1)"},
      {corCss(0x802563EBu), "rgba(37,99,235,0.502)"},
      {corCssDaSuperficie(0, 0.5), "alpha(@theme_selected_bg_color, 0.500)"},
      {corCssDaSuperficie(0x802563EBu, 0.5), "rgba(37, 99, 235, 0.251)"},
      {uso::rgba(0xFF112233u, 0.125), "rgba(17,34,51,0.125)"},
      {uso::rgba(0xFF112233u), "rgba(17,34,51,1.000)"},
      {revisao::textoDeBytes(1536), "1.5 KB"},
      {revisao::textoDeBytes(1048576 + 524288), "1.5 MB"},
      {graficos::numero(4.25), "4.2"},
      {graficos::numero(12.56), "12.6"},
      {graficos::numero(12), "12"},
  };
  for (const auto& c : casos) EXPECT_EQ(c.escrito, c.esperado);
}

} // namespace
} // namespace numeros_escritos_teste
