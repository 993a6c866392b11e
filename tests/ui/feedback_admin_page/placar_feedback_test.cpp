// The scoreboard's figures as the page writes and colours them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/feedback_admin_page/placar_feedback.hpp"

namespace teste_placar_feedback {
namespace {

using nlohmann::json;
using zerezi::AdminTone;
namespace placar = zerezi::placar_feedback;

TEST(PlacarFeedback, TheRateTileWritesItsPercentWithAPointAndTakesItsToneUnrounded) {
  struct Caso {
    double total;
    double taxa;
    const char* texto;
    AdminTone tom;
  };
  const Caso casos[] = {
      {0, 0, "0%", AdminTone::neutral},
      {12, 0.8333, "83.3%", AdminTone::success},
      {12, 0.79996, "80.0%", AdminTone::warning}, // shows 80.0, is below 80
      {5, 0.8, "80.0%", AdminTone::success},
      {3, 1, "100.0%", AdminTone::success},
      {3, 0.0001, "0.0%", AdminTone::warning},
      {0, 0.5, "50%", AdminTone::warning}, // no ratings: no decimals, whatever the rate
      {4, -0.2, "-20.0%", AdminTone::neutral},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(placar::textoDaTaxa(c.total, c.taxa), c.texto) << c.total << " " << c.taxa;
    EXPECT_EQ(placar::tomDaTaxa(c.taxa), c.tom) << c.taxa;
  }
  // The point stays in languages that write decimals with a comma.
  teste::NoIdioma espanhol("es");
  EXPECT_EQ(placar::textoDaTaxa(12, 0.8333), "83.3%");
}

TEST(PlacarFeedback, MissingOrWrongFiguresCountAsZero) {
  const json r = json::parse(R"({"total": 12.9, "up": "7", "down": null, "positive_rate": 0.5})");
  EXPECT_EQ(placar::numero(r, "total"), 12.9);
  EXPECT_EQ(placar::inteiro(placar::numero(r, "total")), "12");
  EXPECT_EQ(placar::numero(r, "up"), 0) << "a number as text is no number";
  EXPECT_EQ(placar::numero(r, "down"), 0);
  EXPECT_EQ(placar::numero(r, "ausente"), 0);
  EXPECT_EQ(placar::numero(json::array({1}), "total"), 0);
  EXPECT_EQ(placar::inteiro(123456), "123456") << "no grouping";
  EXPECT_EQ(placar::tomDasNegativas(0), AdminTone::neutral);
  EXPECT_EQ(placar::tomDasNegativas(-1), AdminTone::neutral);
  EXPECT_EQ(placar::tomDasNegativas(1), AdminTone::warning);
}

TEST(PlacarFeedback, OnlyTheMapsOfTheChosenListBecomeRowsInTheOrderReceived) {
  const json r = json::parse(R"({"models": [{"name": "b"}, 3, "x", null, [], {"name": "a"}],
                                 "reasons": {"name": "not a list"}})");
  const auto linhas = placar::linhas(r, "models");
  ASSERT_EQ(linhas.size(), 2u);
  EXPECT_EQ(linhas[0]["name"], "b");
  EXPECT_EQ(linhas[1]["name"], "a");
  EXPECT_TRUE(placar::linhas(r, "reasons").empty());
  EXPECT_TRUE(placar::linhas(r, "modes").empty());
  EXPECT_TRUE(placar::linhas(json("texto"), "models").empty());
}

TEST(PlacarFeedback, AGroupsBarIsItsPositiveShareAndEmptyWithoutRatings) {
  struct Caso {
    const char* linha;
    double cheia;
  };
  const Caso casos[] = {
      {R"({"total": 4, "positive_rate": 0.75})", 0.75},
      {R"({"total": 0, "positive_rate": 0.9})", 0},
      {R"({"positive_rate": 0.9})", 0},
      {R"({"total": 2, "positive_rate": 1.7})", 1},
      {R"({"total": 2, "positive_rate": -0.5})", 0},
      {R"({"total": 2})", 0},
  };
  for (const Caso& c : casos) EXPECT_DOUBLE_EQ(placar::preenchimento(json::parse(c.linha)), c.cheia) << c.linha;
}

TEST(PlacarFeedback, ReasonCodesAreTranslatedInEveryBreakdownAndOtherNamesShownAsReceived) {
  teste::NoIdioma portugues("pt");
  const std::pair<const char*, const char*> casos[] = {
      {"tool_failed", "Ferramentas falharam"}, {"unknown", "Não informado"},
      {"", "Não informado"},                   {"incorrect", "Incorreta"},
      {"ignored_request", "Não seguiu o pedido"}, {"looped", "Travou ou repetiu"},
      {"unclear", "Confusa ou incompleta"},    {"offensive", "Ofensiva ou inadequada"},
      {"without_reason", "Sem motivo informado"}, {"gpt-4.1", "gpt-4.1"},
      {"Unknown", "Unknown"},                  {"linux", "linux"},
  };
  for (const auto& [nome, mostrado] : casos) EXPECT_EQ(placar::nomeDoGrupo(nome), mostrado) << nome;
  teste::NoIdioma ingles("en");
  EXPECT_EQ(placar::nomeDoGrupo("tool_failed"), "Tools failed");
  EXPECT_EQ(placar::nomeDoGrupo("without_reason"), "No reason given");
}

} // namespace
} // namespace teste_placar_feedback
