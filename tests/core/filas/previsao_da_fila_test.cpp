#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/filas/previsao_da_fila.hpp"
#include "data/registros/message.hpp"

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

namespace {

nlohmann::json publicada(std::int64_t etaMs, std::int64_t feitaEm) {
  return {{"domain", "zerezi-prompt-queue-result/v1"}, {"item_id", "x"}, {"eta_ms", etaMs}, {"estimated_at", feitaEm}};
}

} // namespace

TEST(PrevisaoPublicadaDaFila, OnlyFreshOrderedEstimatesOnTheWayGiveAValue) {
  constexpr std::int64_t agora = 1'000'000'000;
  struct Caso {
    const char* nome;
    std::map<std::string, nlohmann::json> publicadas;
    std::optional<std::chrono::milliseconds> esperado;
  };
  auto retirada = publicada(60000, agora - 1000);
  retirada.erase("eta_ms");
  retirada["eta_unavailable"] = true;
  auto fracionada = publicada(60000, agora - 1000);
  fracionada["eta_ms"] = 6000.5;
  const std::vector<Caso> casos = {
      {"made 10 s ago", {{"a", publicada(20000, agora - 12000)}, {"b", publicada(60000, agora - 10000)}}, 50s},
      {"45 s old", {{"a", publicada(20000, agora - 45000)}, {"b", publicada(60000, agora - 1000)}}, std::nullopt},
      {"one ahead missing", {{"b", publicada(60000, agora - 1000)}}, std::nullopt},
      {"6 s in the future", {{"a", publicada(20000, agora)}, {"b", publicada(60000, agora + 6000)}}, std::nullopt},
      {"5 s in the future", {{"a", publicada(20000, agora)}, {"b", publicada(60000, agora + 5000)}}, 60s},
      {"out of order", {{"a", publicada(20000, agora - 1000)}, {"b", publicada(60000, agora - 2000)}}, std::nullopt},
      {"withdrawn", {{"a", publicada(20000, agora)}, {"b", retirada}}, std::nullopt},
      {"not whole", {{"a", publicada(20000, agora)}, {"b", fracionada}}, std::nullopt},
      {"negative", {{"a", publicada(20000, agora)}, {"b", publicada(-1, agora)}}, std::nullopt},
      {"the floor", {{"a", publicada(20000, agora)}, {"b", publicada(3000, agora)}}, 5s},
      {"overdue", {{"a", publicada(20000, agora - 30000)}, {"b", publicada(10000, agora - 20000)}}, 5s},
  };
  for (const auto& c : casos) {
    const auto p = previsaoPublicadaDaFila(agora, "b", {"a", "b", "c"}, c.publicadas);
    ASSERT_EQ(p.has_value(), c.esperado.has_value()) << c.nome;
    if (!p) continue;
    EXPECT_EQ(p->restante, *c.esperado) << c.nome;
    EXPECT_EQ(p->amostras, 3) << c.nome;
  }
  // An item off the list has no published end.
  EXPECT_FALSE(previsaoPublicadaDaFila(agora, "z", {"a"}, {{"a", publicada(1000, agora)}}));
  // What lies behind the item does not matter.
  EXPECT_TRUE(previsaoPublicadaDaFila(agora, "a", {"a", "b"}, {{"a", publicada(9000, agora)}}));
}

TEST(MedidaDoPromptDaFila, CountsTheMostActionsOfEachNewAnswer) {
  auto mensagem = [](std::string id, std::string papel, int acoes) {
    Message m(std::move(id), "c", std::move(papel), {}, 1, 1);
    for (int i = 0; i < acoes; ++i) m.acoes.emplace_back(AcaoDaIa::Campos{.id = "a" + std::to_string(i)});
    return m;
  };
  MedidaDoPromptDaFila medida;
  medida.idsAntes = {"velha"};
  medida.observar(mensagem("velha", "assistant", 4));
  medida.observar(mensagem("pergunta", "user", 2));
  medida.observar(mensagem("r1", "assistant", 3));
  // A later, shorter copy of the same answer does not lower its count.
  medida.observar(mensagem("r1", "assistant", 1));
  medida.observar(mensagem("r2", "assistant", 0));
  medida.observar(mensagem("r2", "assistant", 2));
  EXPECT_EQ(medida.ferramentasPorMensagem, (std::map<std::string, std::int64_t>{{"r1", 3}, {"r2", 2}}));
  EXPECT_EQ(medida.ferramentas(), 5);
}
