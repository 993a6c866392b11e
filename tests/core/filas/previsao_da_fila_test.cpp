#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/filas/previsao_da_fila.hpp"

using namespace zerezi;
using namespace std::chrono_literals;

namespace {

AmostraDeDuracao amostra(std::int64_t ms, std::int64_t caracteres = 100, std::int64_t ferramentas = 0,
                         std::string modelo = "m", std::string modo = "chat") {
  return AmostraDeDuracao{.modelo = std::move(modelo), .modo = std::move(modo), .caracteres = caracteres,
                          .ferramentas = ferramentas, .duracaoMs = ms};
}

} // namespace

TEST(EstimadorDaFila, ImpossibleSamplesAreDroppedAndOnlyTheLastSixtyKept) {
  EstimadorDaFila e;
  e.registrar(amostra(0));
  e.registrar(amostra(-5));
  e.registrar(amostra(86'400'001));
  e.registrar(amostra(1000, -1));
  e.registrar(amostra(1000, 10, -1));
  EXPECT_TRUE(e.historico().empty());
  for (int i = 1; i <= 61; ++i) e.registrar(amostra(i * 1000));
  ASSERT_EQ(e.historico().size(), 60u);
  EXPECT_EQ(e.historico().front().duracaoMs, 2000);
  EXPECT_EQ(e.historico().back().duracaoMs, 61000);
}

TEST(EstimadorDaFila, FewerThanThreeMatchingSamplesGiveNoEstimate) {
  EstimadorDaFila e;
  e.registrar(amostra(10000));
  e.registrar(amostra(10000));
  e.registrar(amostra(10000, 100, 0, "outro"));
  e.registrar(amostra(10000, 100, 0, "m", "code"));
  e.registrar(amostra(10000, 600)); // another size class
  const auto p = e.estimar(100, "m", "chat");
  EXPECT_EQ(p.amostras, 2);
  EXPECT_EQ(p.restante, 0ms);
}

TEST(EstimadorDaFila, TheLargerOfTheSmoothedValueAndThe75thPercentile) {
  EstimadorDaFila e;
  // Smoothed: 10000 → 0.25·20000 + 0.75·10000 = 12500 → 0.25·40000 + 0.75·12500 = 19375;
  // sorted 10000, 20000, 40000: the 75th percentile is the third, 40000.
  for (auto ms : {10000, 20000, 40000}) e.registrar(amostra(ms));
  EXPECT_EQ(e.estimar(100, "m", "chat").restante, 40000ms);
  EXPECT_EQ(e.estimar(100, "m", "chat").amostras, 3);

  EstimadorDaFila d;
  // Falling durations: smoothed 40000 → 32500 → 26875 → 22656.25, rounded
  // up to 22657; the percentile (the third of 10000, 10000, 10000, 40000) is lower.
  for (auto ms : {40000, 10000, 10000, 10000}) d.registrar(amostra(ms));
  EXPECT_EQ(d.estimar(100, "m", "chat").restante, 22657ms);
}

TEST(EstimadorDaFila, ExpectedToolsRaiseTheEstimateAtMostThreefold) {
  EstimadorDaFila e;
  for (int i = 0; i < 3; ++i) e.registrar(amostra(10000, 100, 2));
  e.registrar(amostra(90000, 100, 0)); // no tools: left out when tools are expected
  EXPECT_EQ(e.estimar(100, "m", "chat", 3).restante, 15000ms);
  EXPECT_EQ(e.estimar(100, "m", "chat", 20).restante, 30000ms);
  EXPECT_EQ(e.estimar(100, "m", "chat", 1).restante, 10000ms);
}

TEST(EstimadorDaFila, ARunningPromptNeverShowsLessThanItsMargin) {
  EstimadorDaFila e;
  for (int i = 0; i < 3; ++i) e.registrar(amostra(60000));
  EXPECT_EQ(e.estimar(100, "m", "chat", 0, 20s).restante, 40000ms);
  // Past its estimate: a quarter of the elapsed time.
  EXPECT_EQ(e.estimar(100, "m", "chat", 0, 100s).restante, 25000ms);
  EXPECT_EQ(e.estimar(100, "m", "chat", 0, 58s).restante, 15000ms);
  EstimadorDaFila curto;
  for (int i = 0; i < 3; ++i) curto.registrar(amostra(4000));
  EXPECT_EQ(curto.estimar(100, "m", "chat", 0, 3s).restante, 5000ms);
  EXPECT_EQ(curto.estimar(100, "m", "chat", 0, -3s).restante, 5000ms);
}

TEST(AmostraDeDuracao, ReadsBackWhatItWritesAndRefusesOtherRecords) {
  const auto a = amostra(1234, 56, 7, "modelo", "code");
  const auto j = a.toJson();
  EXPECT_EQ(j.dump(), R"({"proveniencia":"prompt/v1","modelo":"modelo","modo":"code","caracteres":56,"ferramentas":7,"duracao_ms":1234})");
  const auto lida = AmostraDeDuracao::fromJson(nlohmann::json::parse(j.dump()));
  EXPECT_EQ(lida.duracaoMs, 1234);
  EXPECT_EQ(lida.modo, "code");
  auto sem = nlohmann::json::parse(j.dump());
  sem["proveniencia"] = "worktree";
  EXPECT_THROW(AmostraDeDuracao::fromJson(sem), std::runtime_error);
  auto fracionada = nlohmann::json::parse(j.dump());
  fracionada["duracao_ms"] = 1.5;
  EXPECT_THROW(AmostraDeDuracao::fromJson(fracionada), std::runtime_error);
}
