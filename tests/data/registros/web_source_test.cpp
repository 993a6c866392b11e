#include "data/registros/web_source.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "data/registros/linha.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"
#include "data/registros/tarefa/troca_de_motor.hpp"

namespace zerezi {
namespace {

using Json = nlohmann::ordered_json;

TEST(WebSource, ReadsTheFirstPresentKey) {
  struct Caso {
    Json entrada;
    WebSource esperada;
  } casos[] = {
      {Json{{"url", "https://a"}}, WebSource("https://a", "https://a")},
      {Json{{"title", nullptr}, {"link", "https://l"}, {"url", "https://u"}}, WebSource("https://l", "https://l")},
      {Json{{"publisher", "P"}, {"site_name", "S"}, {"image", "i"}, {"published_date", 2024}},
       WebSource("", "", "", "S", "i", "2024")},
      {Json{{"site_name", nullptr}, {"publisher", "P"}}, WebSource("", "", "", "P")},
      {Json::object(), WebSource("", "")},
      {Json::array(), WebSource("", "")},
  };
  for (const auto& c : casos) EXPECT_EQ(WebSource::fromJson(c.entrada), c.esperada) << c.entrada.dump();
}

TEST(WebSource, WritesOptionalKeysOnlyWhenSet) {
  EXPECT_EQ(WebSource("t", "l", "s").toJson().dump(), R"({"title":"t","link":"l","snippet":"s"})");
  WebSource completa("t", "l", "s", "site", "img", "2024-01-02");
  EXPECT_EQ(completa.toJson().dump(),
            R"({"title":"t","link":"l","snippet":"s","site_name":"site","image_url":"img","published_at":"2024-01-02"})");
  EXPECT_EQ(WebSource::fromJson(completa.toJson()), completa);
}

TEST(TrocaDeMotor, RoundTripAndLenientTime) {
  TrocaDeMotor t("a", "m1", "b", "m2", "limite", 1700000000000);
  EXPECT_EQ(TrocaDeMotor::fromJson(t.toJson()), t);
  EXPECT_EQ(TrocaDeMotor::fromJson(Json{{"motivo", 5}}), TrocaDeMotor("", "", "", "", "5", 0));
  EXPECT_EQ(TrocaDeMotor::fromJson(Json{{"ocorreu_em", 12.9}}).ocorreuEm(), 12);
  EXPECT_THROW(TrocaDeMotor::fromJson(Json{{"ocorreu_em", "ontem"}}), ErroDeRegistro);
}

TEST(ExecucaoDaTarefa, ReadsSwitchesAndKeepsTheRest) {
  auto e = ExecucaoDaTarefa::fromJson(
      R"({"etapa":"recuperando","prova":{"x":1},"trocas_de_motor":[{"motivo":"m","ocorreu_em":5},7]})");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->etapa, "recuperando");
  ASSERT_EQ(e->trocasDeMotor.size(), 1u);
  EXPECT_EQ(e->trocasDeMotor[0].ocorreuEm(), 5);
  Json j = e->toJson();
  EXPECT_EQ(j["prova"], (Json{{"x", 1}}));
  EXPECT_EQ(ExecucaoDaTarefa::fromJson(j.dump()), e);
}

TEST(ExecucaoDaTarefa, AnythingMalformedIsNone) {
  const std::optional<std::string> casos[] = {
      std::nullopt, "", "   ", "{quebrado", "[1]", "\"texto\"",
      R"({"etapa":5})", R"({"trocas_de_motor":{}})", R"({"trocas_de_motor":[{"ocorreu_em":"x"}]})",
  };
  for (const auto& c : casos) EXPECT_FALSE(ExecucaoDaTarefa::fromJson(c)) << c.value_or("<none>");
}

} // namespace
} // namespace zerezi
