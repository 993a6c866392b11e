// The one-at-a-time runner: requests during a pass, failures, and the job it keeps.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "app/sincronizacao/sincronia_coalescida.hpp"
#include "base/tarefa.hpp"

namespace {

using namespace std::chrono_literals;
using zerezi::SincroniaCoalescida;

struct Chamadas {
  int prontas = 0;
  int falhas = 0;
};

base::Tarefa<void> pedir(SincroniaCoalescida& r, SincroniaCoalescida::Trabalho job, Chamadas& c) {
  try {
    co_await r.executar(std::move(job));
    ++c.prontas;
  } catch (const std::runtime_error&) {
    ++c.falhas;
  }
}

TEST(SincroniaCoalescidaTest, RequestsDuringAPassMakeExactlyOneMoreAndEveryCallerCompletes) {
  SincroniaCoalescida r;
  int passes = 0, outro = 0;
  auto job = [&]() -> base::Tarefa<void> {
    ++passes;
    co_await base::esperar(20ms);
  };
  auto deOutro = [&]() -> base::Tarefa<void> {
    ++outro;
    co_return;
  };
  Chamadas c;
  base::EscopoDeTarefas escopo;
  escopo.disparar(pedir(r, job, c), "primeiro");
  EXPECT_EQ(passes, 1);
  for (int i = 0; i < 3; ++i) escopo.disparar(pedir(r, deOutro, c), "durante");
  base::rodar(pedir(r, job, c));
  while (escopo.emAndamento() > 0) base::rodar([]() -> base::Tarefa<void> { co_await base::esperar(5ms); }());

  EXPECT_EQ(passes, 2);
  EXPECT_EQ(outro, 0) << "the drain serves the job that started it";
  EXPECT_EQ(c.prontas, 5);
  EXPECT_FALSE(r.emAndamento());

  // Idle again: the next request starts a fresh drain with its own job.
  base::rodar(pedir(r, deOutro, c));
  EXPECT_EQ(outro, 1);
}

TEST(SincroniaCoalescidaTest, AFailingPassReachesEveryWaiterAndDropsTheRerun) {
  SincroniaCoalescida r;
  int passes = 0;
  auto job = [&]() -> base::Tarefa<void> {
    ++passes;
    co_await base::esperar(10ms);
    throw std::runtime_error("caiu");
  };
  Chamadas c;
  base::EscopoDeTarefas escopo;
  escopo.disparar(pedir(r, job, c), "primeiro");
  base::rodar(pedir(r, job, c));
  while (escopo.emAndamento() > 0) base::rodar([]() -> base::Tarefa<void> { co_await base::esperar(5ms); }());

  EXPECT_EQ(passes, 1);
  EXPECT_EQ(c.falhas, 2);
  EXPECT_EQ(c.prontas, 0);
  EXPECT_FALSE(r.emAndamento());
}

TEST(SincroniaCoalescidaTest, AJobThatEndsAtOnceStillCompletesItsCaller) {
  SincroniaCoalescida r;
  int passes = 0;
  Chamadas c;
  base::rodar(pedir(r, [&]() -> base::Tarefa<void> { ++passes; co_return; }, c));
  EXPECT_EQ(passes, 1);
  EXPECT_EQ(c.prontas, 1);
  EXPECT_FALSE(r.emAndamento());
}

} // namespace
