// The catalogue cards' small functions: fallback colours, ages, dates, tag
// marks and the card height.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "ia_local/catalogo.hpp"
#include "textos/idioma.hpp"
#include "ui/ia_local_page/catalogo_cartoes.hpp"
#include "ui/ia_local_page/logo_do_modelo.hpp"

namespace textos_dos_cartoes_teste {

using namespace std::chrono;
using zerezi::t;

TEST(CorDeReserva, TheSameNameGetsTheSameColourWhateverItsCase) {
  struct Caso {
    const char* nome;
    std::uint32_t cor;
  } casos[] = {{"Qwen", 0xFFDC2626}, {"qwen", 0xFFDC2626}, {"QWEN", 0xFFDC2626}, {"", 0xFF2563EB},
               {"Llama", 0xFF059669}, {"llama", 0xFF059669}};
  for (const auto& c : casos) EXPECT_EQ(zerezi::corDeReserva(c.nome), c.cor) << c.nome;
  // A long name wraps the hash without leaving the palette.
  const std::uint32_t paleta[] = {0xFF2563EB, 0xFF7C3AED, 0xFF0F766E, 0xFFDB2777,
                                  0xFFD97706, 0xFF059669, 0xFF4F46E5, 0xFFDC2626};
  const std::uint32_t longo = zerezi::corDeReserva(std::string(500, 'z') + "ção-日本");
  EXPECT_NE(std::find(std::begin(paleta), std::end(paleta), longo), std::end(paleta));
}

TEST(FamiliaDaReserva, TheBuiltInFamiliesByExactId) {
  const auto qwen = zerezi::familiaDaReserva("Qwen");
  ASSERT_TRUE(qwen);
  EXPECT_EQ(qwen->logo.rfind("logos/qwen-", 0), 0u) << qwen->logo;
  EXPECT_TRUE(zerezi::caminhoDeLogoSeguro(qwen->logo)) << qwen->logo;
  EXPECT_EQ(qwen->cor, std::optional<std::uint32_t>(0xFF615CED));
  const auto granite = zerezi::familiaDaReserva("Granite");
  ASSERT_TRUE(granite);
  EXPECT_EQ(granite->orgNome, "IBM Granite");
  EXPECT_FALSE(zerezi::familiaDaReserva("qwen"));
  EXPECT_FALSE(zerezi::familiaDaReserva("Llama"));
  EXPECT_FALSE(zerezi::familiaDaReserva(""));
}

TEST(HaQuanto, WholeDaysThenMonthsOfThirtyThenYears) {
  const sys_seconds agora = sys_days{2026y / March / 2} + 15h;
  auto n = [](const char* fonte, int v) { return zerezi::preencher(t(fonte), {{"n", std::to_string(v)}}); };
  struct Caso {
    seconds antes;
    std::string esperado;
  } casos[] = {
      {-days(3), t("hoje")},
      {0s, t("hoje")},
      {23h + 59min, t("hoje")},
      {days(1), t("ontem")},
      {days(1) + 23h, t("ontem")},
      {days(2), n("há {n} dias", 2)},
      {days(29), n("há {n} dias", 29)},
      {days(30), t("há 1 mês")},
      {days(59), t("há 1 mês")},
      {days(60), n("há {n} meses", 2)},
      {days(359), n("há {n} meses", 11)},
      {days(360), t("há 1 ano")},
      {days(729), t("há 1 ano")},
      {days(730), n("há {n} anos", 2)},
  };
  for (const auto& c : casos)
    EXPECT_EQ(zerezi::haQuanto(agora - c.antes, system_clock::time_point(agora)), c.esperado) << c.antes.count();
}

TEST(DataCurta, DayMonthAndYearInTheLanguagesOrder) {
  const sys_seconds dia = sys_days{2026y / March / 2} + 23h;
  struct Caso {
    const char* idioma;
    const char* esperado;
  } casos[] = {{"pt", "02/03/2026"}, {"es", "02/03/2026"}, {"en", "03/02/2026"}, {"ja", "2026/03/02"}};
  for (const auto& c : casos) EXPECT_EQ(zerezi::dataCurta(dia, c.idioma), c.esperado) << c.idioma;
  EXPECT_EQ(zerezi::dataCurta(sys_days{2024y / December / 31}, "pt"), "31/12/2024");
}

TEST(EtiquetaDoModelo, FourKnownTagsWithTheirColours) {
  struct Caso {
    const char* tag;
    const char* rotulo;
    std::uint32_t cor;
  } casos[] = {{"codigo", "Programação", 0xFF2563EB},
               {"raciocinio", "Raciocínio", 0xFF7C3AED},
               {"leve", "Leve", 0xFF0F766E},
               {"visao", "Visão", 0xFFDB2777}};
  for (const auto& c : casos) {
    const auto e = zerezi::etiquetaDoModelo(c.tag);
    ASSERT_TRUE(e) << c.tag;
    EXPECT_STREQ(e->rotulo, c.rotulo);
    EXPECT_EQ(e->cor, c.cor);
    EXPECT_TRUE(e->icone && *e->icone);
  }
  for (const char* outra : {"recomendado", "Codigo", "", "visão"}) EXPECT_FALSE(zerezi::etiquetaDoModelo(outra)) << outra;
}

TEST(AlturaDoCartao, TheTextScaleWithinOneToTwoPointTwo) {
  struct Caso {
    double escala, altura;
  } casos[] = {{1, 226}, {1.5, 339}, {2.2, 497.2}, {3, 497.2}, {0.5, 226}, {0, 226}};
  for (const auto& c : casos) EXPECT_DOUBLE_EQ(zerezi::alturaDoCartao(c.escala), c.altura) << c.escala;
}

} // namespace textos_dos_cartoes_teste
