#include "data/registros/linha.hpp"

#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zerezi {
namespace {

TEST(Linha, MissingAndNullReadAlike) {
  Linha l{{"nulo", std::monostate{}}};
  EXPECT_FALSE(textoDaColuna(l, "nulo"));
  EXPECT_FALSE(textoDaColuna(l, "ausente"));
  EXPECT_FALSE(inteiroDaColuna(l, "nulo"));
  EXPECT_FALSE(realDaColuna(l, "ausente"));
  EXPECT_TRUE(booleanoDaColuna(l, "nulo", true));
  EXPECT_FALSE(booleanoDaColuna(l, "ausente", false));
}

TEST(Linha, StrictReadersRefuseOtherKinds) {
  Linha l{{"t", std::string("x")}, {"i", std::int64_t{3}}, {"r", 2.5}, {"b", Bytes{1, 2}}};
  EXPECT_THROW(textoDaColuna(l, "i"), ErroDeRegistro);
  EXPECT_THROW(textoDaColuna(l, "b"), ErroDeRegistro);
  EXPECT_THROW(inteiroDaColuna(l, "t"), ErroDeRegistro);
  EXPECT_THROW(inteiroDaColuna(l, "r"), ErroDeRegistro);
  EXPECT_THROW(realDaColuna(l, "t"), ErroDeRegistro);
  EXPECT_THROW(numeroInteiroDaColuna(l, "t"), ErroDeRegistro);
  EXPECT_THROW(booleanoDaColuna(l, "t", true), ErroDeRegistro);
}

TEST(Linha, NumbersAcceptEitherKindWhereAnyNumberIsRead) {
  struct Caso {
    ValorDeLinha valor;
    std::int64_t inteiro;
    double real;
  } casos[] = {
      {std::int64_t{7}, 7, 7.0},
      {7.9, 7, 7.9},
      {-7.9, -7, -7.9},
      {1e300, INT64_MAX, 1e300},
      {-1e300, INT64_MIN, -1e300},
  };
  for (const auto& c : casos) {
    Linha l{{"n", c.valor}};
    EXPECT_EQ(numeroInteiroDaColuna(l, "n"), c.inteiro);
    EXPECT_DOUBLE_EQ(*realDaColuna(l, "n"), c.real);
  }
  EXPECT_THROW(numeroInteiroDaColuna(Linha{{"n", std::nan("")}}, "n"), ErroDeRegistro);
}

TEST(Linha, TextFormOfEveryKind) {
  Linha l{{"t", std::string("abc")}, {"i", std::int64_t{-12}}, {"r", 2.5}, {"b", Bytes{'o', 'i'}}};
  EXPECT_EQ(formaDeTextoDaColuna(l, "t"), "abc");
  EXPECT_EQ(formaDeTextoDaColuna(l, "i"), "-12");
  EXPECT_EQ(formaDeTextoDaColuna(l, "r"), "2.5");
  EXPECT_EQ(formaDeTextoDaColuna(l, "b"), "oi");
}

TEST(Linha, BooleanIsTrueOnlyForOne) {
  for (auto [valor, esperado] : {std::pair{0, false}, {1, true}, {2, false}, {-1, false}}) {
    EXPECT_EQ(booleanoDaColuna(Linha{{"b", std::int64_t{valor}}}, "b", !esperado), esperado) << valor;
  }
}

TEST(Linha, JsonRoundTripKeepsEveryKind) {
  Linha l{{"nulo", std::monostate{}},
          {"inteiro", std::int64_t{INT64_MIN}},
          {"real", 0.25},
          {"texto", std::string("olá \"mundo\"")},
          {"bytes", Bytes{0, 127, 255}},
          {"vazio", Bytes{}}};
  nlohmann::json j = linhaParaJson(l);
  // Through text, as the link sends it.
  EXPECT_EQ(linhaDeJson(nlohmann::json::parse(j.dump())), l);
}

TEST(Linha, JsonBooleansBecomeIntegers) {
  auto l = linhaDeJson(nlohmann::json{{"sim", true}, {"nao", false}});
  EXPECT_EQ(l.at("sim"), ValorDeLinha(std::int64_t{1}));
  EXPECT_EQ(l.at("nao"), ValorDeLinha(std::int64_t{0}));
}

TEST(Linha, JsonThatNoColumnHoldsIsRefused) {
  EXPECT_THROW(linhaDeJson(nlohmann::json::array()), ErroDeRegistro);
  EXPECT_THROW(linhaDeJson(nlohmann::json{{"o", {{"a", 1}}}}), ErroDeRegistro);
  EXPECT_THROW(linhaDeJson(nlohmann::json{{"l", {1, 256}}}), ErroDeRegistro);
  EXPECT_THROW(linhaDeJson(nlohmann::json{{"l", {"a"}}}), ErroDeRegistro);
}

} // namespace
} // namespace zerezi
