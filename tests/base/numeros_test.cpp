#include "base/numeros.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "tests/comum/locale_com_virgula.hpp"

namespace {

// Style sheets, engine lines and files keep the point while the process
// writes numbers with a comma for the person.
TEST(NumerosParaProgramas, WrittenWithAPointUnderALocaleThatWritesAComma) {
  const teste::NumerosComVirgula virgula;
  if (!virgula.ativo()) GTEST_SKIP() << "no locale with a decimal comma can be made here";
  struct Caso {
    double valor;
    int casas;
    const char* fixo;
  } fixos[] = {
      {1.5, 1, "1.5"},        {0.125, 2, "0.12"},  {0.375, 2, "0.38"}, {-2.25, 1, "-2.2"},
      {1234567.891, 3, "1234567.891"}, {0.6, 0, "1"}, {2.5, 0, "2"},   {-0.04, 1, "-0.0"},
      {0.52 * 28, 6, "14.560000"},     {1e21, 1, "1000000000000000000000.0"},
      {std::numeric_limits<double>::infinity(), 2, "inf"},
  };
  for (const auto& c : fixos) EXPECT_EQ(base::decimalFixo(c.valor, c.casas), c.fixo) << c.valor << " " << c.casas;

  struct Curto {
    double valor;
    int digitos;
    const char* texto;
  } curtos[] = {{0.5, 3, "0.5"}, {0.1234, 3, "0.123"}, {1.0, 3, "1"}, {0.0005, 3, "0.0005"},
                {123456.0, 3, "1.23e+05"}, {0.999, 2, "1"}};
  for (const auto& c : curtos) EXPECT_EQ(base::decimalCurto(c.valor, c.digitos), c.texto) << c.valor;
}

TEST(NumerosParaProgramas, ReadOnlyWhenTheWholeTextIsANumberWithAPoint) {
  const teste::NumerosComVirgula virgula;
  if (!virgula.ativo()) GTEST_SKIP() << "no locale with a decimal comma can be made here";
  struct Caso {
    const char* texto;
    std::optional<double> lido;
  } casos[] = {
      {"12.5", 12.5},  {"0.5", 0.5},       {"-3", -3.0},     {"1e-3", 0.001}, {"42", 42.0},
      {"12,5", {}},    {"", {}},           {".", {}},        {"1.2.3", {}},   {" 1.5", {}},
      {"1.5 ", {}},    {"+1.5", {}},       {"inf", {}},      {"nan", {}},     {"1e999", {}},
      {"abc", {}},     {"0x10", {}},
  };
  for (const auto& c : casos) EXPECT_EQ(base::lerDecimal(c.texto), c.lido) << c.texto;
}

} // namespace
