// The wait forecast of queued parallel tasks: the slot simulation over the
// learned durations, the queue place a forecast makes sense for, and what the
// registry feeds it.
#include <gtest/gtest.h>
#include <glib.h>

#include <optional>

#include "core/tarefas/previsao_paralelas.hpp"
#include "core/tarefas/tarefas.hpp"
#include "tests/core/governanca/fixture.hpp"

namespace zerezi {
namespace {

using std::chrono::milliseconds;
using namespace std::chrono_literals;

struct CasoDeEspera {
  const char* nome;
  std::vector<milliseconds> terminadas;
  std::vector<milliseconds> rodando;
  int posicao;
  int limite;
  std::optional<milliseconds> espera;
};

TEST(PrevisaoParalela, SimulatesTheSlotsWithTheLearnedDurations) {
  const std::vector<milliseconds> de40s{40s, 40s, 40s}, de60s{60s, 60s, 60s};
  const CasoDeEspera casos[] = {
      {"two samples say too little", {40s, 40s}, {}, 0, 2, std::nullopt},
      {"impossible durations are not samples", {40s, 40s, 0ms, -5s, 25h}, {}, 0, 2, std::nullopt},
      {"a free slot: no wait", de40s, {}, 0, 2, 0ms},
      // o = 60 s; 20 s elapsed leaves R = 40 s; then each task takes P = 60 s.
      {"behind a running worker", de60s, {20s}, 0, 1, 40s},
      {"one more ahead", de60s, {20s}, 1, 1, 100s},
      // o = 40 s: remaining 30 s, 20 s and 10 s; the limit keeps the two largest.
      {"more running than slots", de40s, {10s, 20s, 30s}, 0, 2, 20s},
      {"more running than slots, second", de40s, {10s, 20s, 30s}, 1, 2, 30s},
      // A worker past the estimate still holds its slot for a quarter of its run.
      {"outlived the estimate", de40s, {100s}, 0, 1, 25s},
      {"the estimate is at least 5 s", {1s, 1s, 1s}, {}, 1, 1, 5s},
      {"a negative place", de40s, {}, -1, 2, std::nullopt},
      {"no slot at all", de40s, {}, 0, 0, std::nullopt},
  };
  for (const auto& c : casos)
    EXPECT_EQ(preverEsperaParalela(c.terminadas, c.rodando, c.posicao, c.limite), c.espera) << c.nome;
}

TEST(PrevisaoParalela, TheRunTimeCountsFromTheFirstStartEvent) {
  const auto agora = std::chrono::system_clock::time_point(milliseconds{1'000'000});
  struct Caso {
    const char* nome;
    std::vector<EventoTarefa> eventos;
    std::optional<std::int64_t> fim;
    milliseconds tempo;
  };
  const Caso casos[] = {
      {"never started", {{"pausa", "Trabalho pausado", "", 10}}, 900'000, 0ms},
      {"finished", {{"pausa", "x", "", 1}, {"inicio", "x", "", 870'000}, {"inicio", "x", "", 880'000}}, 900'000, 30s},
      {"still running", {{"inicio", "x", "", 940'000}}, std::nullopt, 60s},
      {"an end before the start", {{"inicio", "x", "", 950'000}}, 900'000, 0ms},
  };
  for (const auto& c : casos) {
    Tarefa t;
    t.eventos = c.eventos;
    t.fim = c.fim;
    EXPECT_EQ(tempoDeExecucaoParalela(t, agora), c.tempo) << c.nome;
  }
}

// ---- the registry's side ----

class FilaPrevista : public teste_governanca::ComPermissoes {
protected:
  void SetUp() override {
    ComPermissoes::SetUp();
    Tarefas::instance().lista.clear();
    dono = Store::instance().chaveDoDonoDasTarefas();
  }
  Tarefa& adicionar(const std::string& id, const std::string& conversa, EstadoTarefa estado, bool naFila = false) {
    Tarefa t;
    t.id = id;
    t.titulo = id;
    t.agente = true;
    t.conversaId = conversa;
    t.dono = dono;
    t.estado = estado;
    t.aguardandoVaga = naFila;
    t.areaParalela = R"({"id":")" + id + R"("})";
    auto& lista = Tarefas::instance().lista;
    lista.push_back(t);
    return lista.back();
  }
  void rodando(const std::string& conversa, int quantos) {
    for (int i = 0; i < quantos; ++i)
      adicionar("r-" + conversa + std::to_string(i), conversa, EstadoTarefa::rodando);
  }
  void naFila(const std::string& id, const std::string& conversa) {
    adicionar(id, conversa, EstadoTarefa::pausada, true);
  }
  std::optional<int> posicao(const std::string& id) {
    return Tarefas::instance().posicaoEstimadaNaFilaParalela(*Tarefas::instance().porId(id));
  }
  std::string dono;
};

TEST_F(FilaPrevista, ThePlaceInTheQueueOnlyWhenAForecastMakesSense) {
  rodando("c1", 2);
  for (const char* id : {"q1", "q2", "q3"}) naFila(id, "c1");
  naFila("q4", "c2");
  adicionar("fora", "c2", EstadoTarefa::pausada);
  EXPECT_EQ(posicao("q1"), 0);
  EXPECT_EQ(posicao("q2"), 1);
  // c1 reaches four workers with the two queued ahead: q3 and all behind it wait on them.
  EXPECT_EQ(posicao("q3"), std::nullopt);
  EXPECT_EQ(posicao("q4"), std::nullopt);
  EXPECT_EQ(posicao("fora"), std::nullopt) << "not in the queue";
}

TEST_F(FilaPrevista, NoPlaceBehindAConversationAtFourOrAnotherAccountsWorker) {
  rodando("c1", 4);
  naFila("q1", "c1");
  EXPECT_EQ(posicao("q1"), std::nullopt);

  Tarefas::instance().lista.clear();
  naFila("q1", "c1");
  EXPECT_EQ(posicao("q1"), 0);
  adicionar("alheia", "c9", EstadoTarefa::rodando).dono = std::string(64, 'f');
  EXPECT_EQ(posicao("q1"), std::nullopt);
}

TEST_F(FilaPrevista, OnlyTheAccountsFinishedStartedTasksAreLearnedNewestFirst) {
  const std::int64_t agora = g_get_real_time() / 1000;
  // Started a minute ago, it ran `segundos`.
  auto terminada = [&](const std::string& id, std::optional<std::int64_t> segundos) -> Tarefa& {
    Tarefa& t = adicionar(id, "c1", EstadoTarefa::terminou);
    if (segundos) t.eventos.push_back({"inicio", "Trabalho iniciado", "", agora - 60'000});
    t.fim = agora - 60'000 + segundos.value_or(40) * 1000;
    return t;
  };
  terminada("t1", 40);
  terminada("t2", 41);
  terminada("nunca-comecou", std::nullopt);
  terminada("alheia", 50).dono = std::string(64, 'f');
  naFila("q1", "c1");
  auto entradas = [] { return entradasDaEsperaParalela(Tarefas::instance(), std::chrono::system_clock::now()); };
  auto prever = [&] { return esperaParalelaPrevista(Tarefas::instance(), *Tarefas::instance().porId("q1"), entradas()); };
  EXPECT_EQ(prever(), std::nullopt) << "two samples: the unstarted one and the other account's do not count";

  terminada("t3", 42);
  EXPECT_EQ(entradas().terminadas, (std::vector<milliseconds>{42s, 0ms, 41s, 40s}));
  EXPECT_EQ(prever(), 0ms) << "a slot is free";
  Tarefa& r = adicionar("r1", "c2", EstadoTarefa::rodando);
  r.eventos.push_back({"inicio", "Trabalho iniciado", "", agora - 10'000});
  base::rodar(Store::instance().setPerfilTarefaLonga(PerfilTarefaLonga::personalizado));
  base::rodar(Store::instance().setMaxTarefasLongasSimultaneas(1));
  ASSERT_EQ(Tarefas::instance().limiteParalelas(), 1);
  const auto espera = prever();
  ASSERT_TRUE(espera);
  // 42 s learned (the 75th percentile is above the mean), about 10 s of it already run.
  EXPECT_NEAR(static_cast<double>(espera->count()), 32'000.0, 1'000.0);
}

} // namespace
} // namespace zerezi
