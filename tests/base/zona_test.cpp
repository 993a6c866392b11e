#include <gtest/gtest.h>
#include <glib.h>

#include <string>
#include <vector>

#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "base/zona.hpp"

using namespace std::chrono_literals;

namespace {

base::ChaveDeZona<std::string> kTurno;
base::ChaveDeZona<int> kOutra;

std::string turnoAtual() {
  const std::string* t = kTurno.ler();
  return t ? *t : "-";
}

// A tool call deep inside a turn: sleeps, hops to a worker and back, and
// notes what it sees at every step.
base::Tarefa<void> chamadaDeFerramenta(std::chrono::milliseconds passo, std::vector<std::string>* visto) {
  visto->push_back(turnoAtual());
  co_await base::esperar(passo);
  visto->push_back(turnoAtual());
  const std::string noTrabalhador = co_await base::emTrabalhador([] { return turnoAtual(); });
  visto->push_back(noTrabalhador);
  visto->push_back(turnoAtual());
  co_await base::esperar(passo);
  visto->push_back(turnoAtual());
}

base::Tarefa<void> turno(std::chrono::milliseconds passo, std::vector<std::string>* visto) {
  for (int i = 0; i < 3; ++i) {
    auto t = chamadaDeFerramenta(passo, visto);
    co_await std::move(t);
  }
}

base::Tarefa<void> noTurno(std::string nome, std::chrono::milliseconds passo, std::vector<std::string>* visto) {
  auto criar = [&] { return turno(passo, visto); };
  auto t = base::criarNaZona(kTurno.com(nome), criar);
  co_await std::move(t);
}

} // namespace

TEST(Zona, TwoConcurrentTurnsEachSeeTheirOwnValueThroughEveryWaitAndThreadHop) {
  std::vector<std::string> a, b;
  base::EscopoDeTarefas escopo;
  // Different steps interleave the two turns' resumptions on the one loop.
  escopo.disparar(noTurno("A", 3ms, &a), "turno A");
  escopo.disparar(noTurno("B", 5ms, &b), "turno B");
  EXPECT_EQ(turnoAtual(), "-") << "the starter is outside both zones";
  base::rodar([&]() -> base::Tarefa<void> {
    while (escopo.emAndamento()) co_await base::esperar(1ms);
  }());
  ASSERT_EQ(a.size(), 15u);
  ASSERT_EQ(b.size(), 15u);
  for (const auto& v : a) EXPECT_EQ(v, "A");
  for (const auto& v : b) EXPECT_EQ(v, "B");
  EXPECT_EQ(turnoAtual(), "-");
}

TEST(Zona, LoopCallbacksAndTasksStartedOutsideSeeNothing) {
  std::vector<std::string> dentro;
  std::string naFonte = "nao rodou";
  base::EscopoDeTarefas escopo;
  escopo.disparar(noTurno("A", 4ms, &dentro), "turno");
  // A plain main-loop callback runs between the turn's resumptions.
  g_timeout_add(
      6, +[](gpointer d) -> gboolean {
        *static_cast<std::string*>(d) = turnoAtual();
        return G_SOURCE_REMOVE;
      },
      &naFonte);
  std::vector<std::string> fora;
  base::rodar([&]() -> base::Tarefa<void> {
    auto t = chamadaDeFerramenta(2ms, &fora);
    co_await std::move(t);
    while (escopo.emAndamento()) co_await base::esperar(1ms);
  }());
  EXPECT_EQ(naFonte, "-");
  for (const auto& v : fora) EXPECT_EQ(v, "-");
  for (const auto& v : dentro) EXPECT_EQ(v, "A");
}

TEST(Zona, InnerZonesHideTheSameKeyAndInheritTheOthers) {
  base::rodar([]() -> base::Tarefa<void> {
    auto externo = [&]() -> base::Tarefa<void> {
      EXPECT_EQ(*kOutra.ler(), 7);
      auto interno = [&]() -> base::Tarefa<void> {
        co_await base::esperar(1ms);
        EXPECT_EQ(turnoAtual(), "dentro");
        EXPECT_EQ(*kOutra.ler(), 7);
      };
      auto t = base::criarNaZona(kTurno.com("dentro"), interno);
      co_await std::move(t);
      EXPECT_EQ(turnoAtual(), "fora") << "the outer value is back after the inner body";
    };
    auto comOutra = [&] { return base::criarNaZona(kTurno.com("fora"), externo); };
    auto t = base::criarNaZona(kOutra.com(7), comOutra);
    co_await std::move(t);
    EXPECT_EQ(kOutra.ler(), nullptr);
  }());
}

TEST(Zona, WorkDetachedInsideAZoneKeepsItAfterTheZoneEnds) {
  std::vector<std::string> visto;
  base::EscopoDeTarefas escopo;
  base::rodar([&]() -> base::Tarefa<void> {
    auto corpo = [&]() -> base::Tarefa<void> {
      // Started here, runs long after the body returned.
      escopo.disparar(chamadaDeFerramenta(3ms, &visto), "tardia");
      co_return;
    };
    auto t = base::criarNaZona(kTurno.com("T"), corpo);
    co_await std::move(t);
    EXPECT_EQ(turnoAtual(), "-");
    while (escopo.emAndamento()) co_await base::esperar(1ms);
  }());
  ASSERT_EQ(visto.size(), 5u);
  for (const auto& v : visto) EXPECT_EQ(v, "T");
}

namespace {
base::Fluxo<std::string> produtor() {
  for (int i = 0; i < 3; ++i) {
    co_await base::esperar(2ms);
    co_yield turnoAtual();
  }
}
} // namespace

TEST(Zona, AStreamsProducerRunsInTheZoneItWasCreatedIn) {
  std::vector<std::string> visto;
  base::rodar([&]() -> base::Tarefa<void> {
    auto criar = [&]() -> base::Tarefa<void> {
      auto fluxo = produtor();
      while (auto v = co_await fluxo.proximo()) visto.push_back(*v);
    };
    auto t = base::criarNaZona(kTurno.com("S"), criar);
    co_await std::move(t);
    EXPECT_EQ(turnoAtual(), "-");
  }());
  EXPECT_EQ(visto, (std::vector<std::string>{"S", "S", "S"}));
}
