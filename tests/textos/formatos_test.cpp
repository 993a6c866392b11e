#include "textos/formatos.hpp"

#include "textos/idioma.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <ctime>

#include "tests/comum/locale_com_virgula.hpp"

namespace {

using namespace std::chrono;
using namespace zerezi::formatos;
using zerezi::Idioma;

class FormatosTest : public ::testing::Test {
protected:
  void TearDown() override { Idioma::aplicar("pt"); }
};

TEST_F(FormatosTest, NumeroPorIdioma) {
  struct Caso {
    double valor;
    int casas;
    const char* idioma;
    const char* esperado;
  };
  const Caso casos[] = {
      {1234567.891, 2, "pt", "1.234.567,89"},
      {1234567.891, 2, "es", "1.234.567,89"},
      {1234567.891, 2, "en", "1,234,567.89"},
      {1234567.891, 2, "ja", "1,234,567.89"},
      {1234567.891, 0, "pt", "1.234.568"},
      {1234567.891, 2, "fr", "1.234.567,89"}, // unknown language: Portuguese
      {999.5, 0, "en", "1,000"},
      {999999.999, 2, "pt", "1.000.000,00"},
      {100, 0, "en", "100"},
      {1000, 0, "en", "1,000"},
      {0, 0, "pt", "0"},
      {0.5, 0, "en", "1"},     // a tie rounds up, not to even
      {2.5, 0, "en", "3"},
      {0.125, 2, "en", "0.13"},
      {1.005, 2, "en", "1.00"}, // 1.005 is just below in binary
      {-1234.5, 1, "pt", "-1.234,5"},
      {-0.001, 2, "pt", "-0,00"}, // below zero keeps its sign
      {-0.0, 2, "pt", "0,00"},
      {3.14159, 25, "en", "3.14158999999999988262"}, // places clamp to 20
      {3.7, -3, "en", "4"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(formatarNumero(c.valor, {.casas = c.casas, .codigoIdioma = c.idioma}), c.esperado)
        << c.valor << " " << c.casas << " " << c.idioma;
}

TEST_F(FormatosTest, NumeroSegueOIdiomaDaInterface) {
  Idioma::aplicar("en");
  EXPECT_EQ(formatarNumero(12345.5, {.casas = 1}), "12,345.5");
  EXPECT_EQ(formatarNumero(12345.5, {.casas = 1, .codigoIdioma = "pt"}), "12.345,5");
}

// GTK leaves LC_NUMERIC with a person's locale; the interface language alone
// picks the separators, here as in the C locale.
TEST_F(FormatosTest, OsSeparadoresSaoOsDoIdiomaSobUmLocaleQueEscreveVirgula) {
  const teste::NumerosComVirgula virgula;
  if (!virgula.ativo()) GTEST_SKIP() << "no locale with a decimal comma can be made here";
  struct Caso {
    double valor;
    int casas;
    const char* idioma;
    const char* esperado;
  };
  const Caso casos[] = {
      {1234567.891, 2, "pt", "1.234.567,89"}, {1234567.891, 2, "en", "1,234,567.89"},
      {1234567.891, 2, "ja", "1,234,567.89"}, {0.125, 2, "en", "0.13"},
      {-1234.5, 1, "pt", "-1.234,5"},         {999999.999, 2, "pt", "1.000.000,00"},
      {12.0, 0, "en", "12"},                  {3.14159, 25, "en", "3.14158999999999988262"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(formatarNumero(c.valor, {.casas = c.casas, .codigoIdioma = c.idioma}), c.esperado)
        << c.valor << " " << c.casas << " " << c.idioma;
  Idioma::aplicar("en");
  EXPECT_EQ(formatarDinheiro(123456), "R$1,234.56");
  EXPECT_EQ(parsearNumeroLocalizado("1,234.5"), 1234.5);
  Idioma::aplicar("pt");
  EXPECT_EQ(formatarDinheiro(123456), "R$ 1.234,56");
  EXPECT_EQ(parsearNumeroLocalizado("1.234,5"), 1234.5);
}

TEST_F(FormatosTest, DinheiroEmCentavos) {
  struct Caso {
    std::int64_t centavos;
    const char* moeda;
    const char* idioma;
    const char* esperado;
  };
  const Caso casos[] = {
      {123456, "BRL", "pt", "R$ 1.234,56"},
      {123456, "BRL", "en", "R$1,234.56"},
      {123456, "BRL", "es", "R$ 1.234,56"},
      {123456, "BRL", "ja", "R$1,234.56"},
      {-500, "usd", "en", "-USD5.00"},
      {-500, " usd ", "pt", "-USD 5,00"},
      {7, "", "pt", "R$ 0,07"},
      {7, "  ", "en", "R$0.07"},
      {100, "brl", "en", "R$1.00"},
      {100, "DOGECOIN", "en", "DOGECOIN 1.00"}, // longer than 5: spaced
      {100, "ABCDE", "en", "ABCDE1.00"},
      {0, "EUR", "ja", "EUR0.00"},
      {INT64_MIN, "BRL", "en", "-R$92,233,720,368,547,758.08"},
  };
  for (const auto& c : casos) {
    Idioma::aplicar(c.idioma);
    EXPECT_EQ(formatarDinheiro(c.centavos, {.moeda = c.moeda}), c.esperado)
        << c.centavos << " " << c.moeda << " " << c.idioma;
  }
  Idioma::aplicar("pt");
  EXPECT_EQ(formatarDinheiro(250), "R$ 2,50");
}

TEST_F(FormatosTest, DataPorIdioma) {
  const local_seconds quando = local_days{2025y / March / 5} + 14h + 7min + 59s;
  struct Caso {
    const char* idioma;
    bool ano;
    bool hora;
    const char* esperado;
  };
  const Caso casos[] = {
      {"pt", true, false, "05/03/2025"},        {"es", false, false, "05/03"},
      {"en", true, false, "03/05/2025"},        {"en", false, true, "03/05 · 14:07"},
      {"ja", true, true, "2025/03/05 · 14:07"}, {"ja", false, false, "03/05"},
      {"pt", true, true, "05/03/2025 · 14:07"},
  };
  for (const auto& c : casos) {
    Idioma::aplicar(c.idioma);
    EXPECT_EQ(formatarData(quando, {.incluirAno = c.ano, .incluirHora = c.hora}), c.esperado)
        << c.idioma << " " << c.ano << " " << c.hora;
  }
  Idioma::aplicar("pt");
  EXPECT_EQ(formatarData(local_days{987y / December / 31} + 0h + 5min, {.incluirHora = true}), "31/12/987 · 00:05");
}

TEST_F(FormatosTest, DataEpochNaHoraLocal) {
  const char* antes = g_getenv("TZ");
  std::string tzAntes = antes ? antes : "";
  g_setenv("TZ", "America/Sao_Paulo", TRUE);
  tzset();

  Idioma::aplicar("pt");
  // 2025-03-05 17:07:00 UTC is 14:07 in São Paulo.
  EXPECT_EQ(formatarDataEpoch(1741194420, {.incluirHora = true}), "05/03/2025 · 14:07");
  EXPECT_EQ(formatarDataEpoch(1741194420, {.incluirAno = false}), "05/03");
  EXPECT_EQ(formatarDataEpoch(0), "—");
  EXPECT_EQ(formatarDataEpoch(-5, {.vazio = "nunca"}), "nunca");
  EXPECT_EQ(formatarDataEpoch(1), "31/12/1969");

  g_setenv("TZ", "UTC", TRUE);
  tzset();
  Idioma::aplicar("ja");
  // Past the years std::chrono::year can hold.
  EXPECT_EQ(formatarDataEpoch(1000000000000, {.incluirHora = true}), "33658/09/27 · 01:46");

  if (antes)
    g_setenv("TZ", tzAntes.c_str(), TRUE);
  else
    g_unsetenv("TZ");
  tzset();
}

TEST_F(FormatosTest, NumeroDigitadoLidoDeVolta) {
  struct Caso {
    const char* idioma;
    const char* texto;
    std::optional<double> esperado;
  };
  const Caso casos[] = {
      {"pt", "R$ 1.234,56", 1234.56},
      {"en", "R$ 1.234,56", 1.23456},
      {"es", "  -12,5 ", -12.5},
      {"ja", "1,234.5", 1234.5},
      {"en", "42", 42.0},
      {"pt", "abc", std::nullopt},
      {"pt", "", std::nullopt},
      {"pt", "-", std::nullopt},
      {"en", "1.2.3", std::nullopt},
      {"en", "1-2", std::nullopt},
      {"en", "--1", std::nullopt},
      {"en", ".5", 0.5},
  };
  for (const auto& c : casos) {
    Idioma::aplicar(c.idioma);
    auto lido = parsearNumeroLocalizado(c.texto);
    ASSERT_EQ(lido.has_value(), c.esperado.has_value()) << c.idioma << " '" << c.texto << "'";
    if (lido) {
      EXPECT_DOUBLE_EQ(*lido, *c.esperado) << c.idioma << " '" << c.texto << "'";
    }
  }
}

} // namespace
