// The companion records: what a read fills in, what a write gives back, and
// what a read refuses.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "data/registros/linha.hpp"
#include "dazudirs/registros.hpp"

namespace {

using J = nlohmann::ordered_json;
using zerezi::Dazudir;

Dazudir ler(const char* texto) { return Dazudir::fromJson(J::parse(texto)); }

TEST(RegistrosDaDazudir, OnlyIdAndNameReadAsTheDefaultsAndWriteBackWithoutConversation) {
  const Dazudir d = ler(R"({"id": "d1", "nome": "Ana"})");
  EXPECT_EQ(d.estado, "ativa");
  EXPECT_FALSE(d.pausada());
  EXPECT_EQ(d.conversaId, "");
  EXPECT_EQ(d.aparencia, (zerezi::AparenciaDaDazudir{"mascote", "bit", "#6574CF"}));
  EXPECT_EQ(d.revisao, 0);
  EXPECT_TRUE(d.objetivos.empty() && d.rotinas.empty() && d.atividade.empty());
  EXPECT_EQ(d.toJson().dump(),
            R"({"id":"d1","nome":"Ana","aparencia":{"tipo":"mascote","id":"bit","cor":"#6574CF"},"estado":"ativa",)"
            R"("ativa_desde":0,"criada":0,"revisao":0,"objetivos":[],"rotinas":[],"atividade":[]})");
}

// Each companion written and read again is the same companion, and its
// writing the same text.
TEST(RegistrosDaDazudir, AFullCompanionSurvivesTheRoundTrip) {
  const char* casos[] = {
      R"({"id":"d1","nome":"Ana","aparencia":{"tipo":"personagem","id":"gota","cor":"#FF0000"},"estado":"pausada",)"
      R"("ativa_desde":10,"criada":5,"revisao":7,"objetivos":[{"id":"o1","texto":"Ler","feito":true}],)"
      R"("rotinas":[{"id":"r1","titulo":"Manhã","instrucao":"Bom dia","quando":{"freq":"semanal","hora":"09:30",)"
      R"("dia_semana":8,"extra":[1,2]},"onde":"pc","aparelho":"pc-1","ativa":false,"ultima":3,"proxima":4}],)"
      R"("atividade":[{"titulo":"Fez","tipo":"rotina","estado":"erro","onde":"pc","quando":9}],"conversa_id":"dazudir-x"})",
      R"({"id":"d2","nome":"Bia","aparencia":{"tipo":"mascote","id":"bit","cor":"#6574CF"},"estado":"outra",)"
      R"("ativa_desde":0,"criada":0,"revisao":0,"objetivos":[],"rotinas":[{"id":"r","titulo":"t","instrucao":"",)"
      R"("quando":{},"onde":"nuvem","ativa":true,"ultima":0,"proxima":0}],"atividade":[]})",
  };
  for (const char* texto : casos) {
    const Dazudir d = ler(texto);
    EXPECT_EQ(d.toJson().dump(), J::parse(texto).dump()) << texto;
    EXPECT_EQ(Dazudir::fromJson(d.toJson()), d) << texto;
  }
}

TEST(RegistrosDaDazudir, LooseValuesReadByTheirRules) {
  const Dazudir d = ler(R"({"id":"d","nome":"n","conversa_id":42,"estado":null,
      "objetivos":[{"id":"o","texto":"t","feito":"true"}],
      "rotinas":[{"id":"a","titulo":"t","ativa":null,"aparelho":7},{"id":"b","titulo":"t","ativa":false},
                 {"id":"c","titulo":"t","ultima":12.0}]})");
  EXPECT_EQ(d.conversaId, "42");
  EXPECT_EQ(d.estado, "ativa");
  EXPECT_FALSE(d.objetivos[0].feito);
  EXPECT_TRUE(d.rotinas[0].ativa);
  EXPECT_EQ(d.rotinas[0].aparelho, "7");
  EXPECT_FALSE(d.rotinas[1].ativa);
  EXPECT_EQ(d.rotinas[2].ultima, 12);
  // A routine without a device writes no device, and reads back without one.
  EXPECT_FALSE(d.rotinas[1].toJson().contains("aparelho"));
  EXPECT_EQ(zerezi::RotinaDaDazudir::fromJson(d.rotinas[1].toJson()).aparelho, "");
}

TEST(RegistrosDaDazudir, ReadsRefuseMissingIdentityAndWrongKinds) {
  const char* casos[] = {
      R"({"nome":"n"})",
      R"({"id":1,"nome":"n"})",
      R"({"id":"d"})",
      R"({"id":"d","nome":"n","revisao":3.5})",
      R"({"id":"d","nome":"n","criada":"5"})",
      R"({"id":"d","nome":"n","estado":1})",
      R"({"id":"d","nome":"n","aparencia":"bit"})",
      R"({"id":"d","nome":"n","aparencia":{"cor":6}})",
      R"({"id":"d","nome":"n","objetivos":{}})",
      R"({"id":"d","nome":"n","objetivos":[{"id":"o"}]})",
      R"({"id":"d","nome":"n","objetivos":["o"]})",
      R"({"id":"d","nome":"n","rotinas":[{"id":"r"}]})",
      R"({"id":"d","nome":"n","rotinas":[{"id":"r","titulo":"t","quando":[]}]})",
      R"({"id":"d","nome":"n","rotinas":[{"id":"r","titulo":"t","onde":false}]})",
      R"({"id":"d","nome":"n","atividade":[{"quando":1.5}]})",
      R"({"id":"d","nome":"n","atividade":[{"titulo":{}}]})",
      R"([])",
  };
  for (const char* texto : casos) EXPECT_THROW(ler(texto), zerezi::ErroDeRegistro) << texto;
}

TEST(RegistrosDaDazudir, ActivityTitlesAreCutAt140Units) {
  struct Caso {
    std::string titulo;
    std::string escrito;
  } casos[] = {
      {std::string(200, 'a'), std::string(140, 'a')},
      {std::string(140, 'b'), std::string(140, 'b')},
      // "é" is one unit in two bytes: the cut counts units, not bytes.
      {std::string(139, 'c') + "éé", std::string(139, 'c') + "é"},
  };
  for (const auto& c : casos) {
    zerezi::AtividadeDaDazudir a;
    a.titulo = c.titulo;
    EXPECT_EQ(a.toJson()["titulo"], c.escrito);
  }
}

TEST(RegistrosDaDazudir, LookColourParsesWithOrWithoutTheSignAndFallsBack) {
  struct Caso {
    const char* cor;
    std::uint32_t argb;
  } casos[] = {
      {"#FF0000", 0xffff0000}, {"FF0000", 0xffff0000}, {"#80112233", 0x80112233},
      {"blue", 0xff6574cf},    {"#12 456", 0xff6574cf},
  };
  for (const auto& c : casos) {
    zerezi::AparenciaDaDazudir a;
    a.cor = c.cor;
    EXPECT_EQ(zerezi::corDaAparencia(a), c.argb) << c.cor;
  }
}

} // namespace
