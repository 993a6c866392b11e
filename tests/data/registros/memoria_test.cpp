#include "data/registros/memoria.hpp"

#include <gtest/gtest.h>

namespace zerezi {
namespace {

TEST(Memoria, RowRoundTripFullAndMinimal) {
  Memoria completa("m1", "gosta de café");
  completa.conta = "conta";
  completa.remoteId = "r1";
  completa.origem = std::string(Memoria::kOrigemDigitada);
  completa.ativa = false;
  completa.automatica = false;
  completa.remoteRevision = 4;
  completa.syncState = "dirty";
  completa.createdAt = 10;
  completa.updatedAt = 20;
  for (const Memoria& m : {completa, Memoria("m2")}) {
    Linha l = m.toRow();
    EXPECT_EQ(l.size(), Memoria::colunas().size());
    EXPECT_EQ(Memoria::fromRow(l), m);
  }
  EXPECT_EQ(Memoria("m").toRow().at("remote_id"), ValorDeLinha(std::monostate{}));
}

TEST(Memoria, LenientRow) {
  Memoria m = Memoria::fromRow(Linha{{"id", std::string("m")}});
  EXPECT_TRUE(m.ativa);
  EXPECT_TRUE(m.automatica);
  EXPECT_EQ(m.texto, "");
  EXPECT_EQ(m.remoteRevision, 0);
  EXPECT_EQ(m.syncState, "local");

  for (auto [valor, ativa] : {std::pair{0, false}, {1, true}, {2, false}})
    EXPECT_EQ(Memoria::fromRow(Linha{{"id", std::string("m")}, {"ativa", std::int64_t{valor}}}).ativa, ativa);
  EXPECT_EQ(Memoria::fromRow(Linha{{"id", std::string("m")}, {"remote_revision", 7.9}}).remoteRevision, 7);
}

TEST(Memoria, StrictFailures) {
  const Linha casos[] = {
      {{"texto", std::string("sem id")}},
      {{"id", std::string("m")}, {"ativa", std::string("1")}},
      {{"id", std::string("m")}, {"texto", std::int64_t{3}}},
      {{"id", std::string("m")}, {"created_at", 1.5}},
      {{"id", std::string("m")}, {"remote_revision", std::string("2")}},
  };
  for (const auto& l : casos) EXPECT_THROW(Memoria::fromRow(l), ErroDeRegistro);
}

TEST(Memoria, DuplicateKey) {
  struct Caso {
    const char* texto;
    const char* chave;
  } casos[] = {
      {"Gosta de CAFÉ!", "gosta de café"},
      {"gosta de café", "gosta de café"},
      {"  Mora   em\tSão Paulo. ", "mora emsão paulo"},
      {"duas\npalavras", "duaspalavras"},
      {"Müller e Ñandú", "mller e andú"},
      {"ÀÁÂÃÇÉÊÍÓÔÕÚ", "àáâãçéêíóôõú"},
      {"Nível 2 · ok", "nível 2 ok"},
      {"\xFF\xFEquebrado", "quebrado"},
  };
  for (const auto& c : casos) EXPECT_EQ(Memoria("m", c.texto).chave(), c.chave) << c.texto;
}

} // namespace
} // namespace zerezi
