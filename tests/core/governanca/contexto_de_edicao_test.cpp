// The edit context's check and wait: a run that ends stops waiting at once,
// a run that became invalid fails on the check after the wait, and outside
// any context nothing changes.
#include <gtest/gtest.h>
#include <glib.h>

#include <chrono>
#include <stdexcept>

#include "core/permissoes/contexto_de_edicao.hpp"
#include "tests/core/governanca/fixture.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;

// Answers `valor` after `atraso`, or raises TarefaCancelada once `solta` fires.
base::Tarefa<int> depois(std::chrono::milliseconds atraso, int valor, base::Cancelamento solta, bool* terminou) {
  co_await base::esperar(atraso, solta);
  if (terminou) *terminou = true;
  co_return valor;
}

base::Tarefa<int> falha() {
  co_await base::esperar(1ms);
  throw std::logic_error("falha do aguardado");
}

// Runs the body in a context with `validar` and `fim`.
template <typename F>
auto noContexto(std::function<void()> validar, base::Cancelamento fim, F corpo) {
  return base::rodar(ContextoDeEdicao::executar(std::move(validar), std::move(fim), std::move(corpo)));
}

std::int64_t msDesde(std::int64_t inicio) { return (g_get_monotonic_time() - inicio) / 1000; }

// Lets the dropped waits see their release and end before the test's locals go.
void soltar(base::Cancelamento& solta) {
  solta.cancelar();
  base::rodar([]() -> base::Tarefa<void> { co_await base::esperar(30ms); }());
}

TEST(ContextoDeEdicao, OutsideAnyContextNothingChanges) {
  EXPECT_FALSE(ContextoDeEdicao::_atual());
  EXPECT_NO_THROW(ContextoDeEdicao::conferir());
  base::Cancelamento nunca;
  EXPECT_EQ(base::rodar(ContextoDeEdicao::aguardar(depois(5ms, 7, nunca, nullptr))), 7);
  EXPECT_THROW(base::rodar(ContextoDeEdicao::aguardar(falha())), std::logic_error);
}

TEST(ContextoDeEdicao, TheWaitGivesTheOutcomeAndChecksAroundIt) {
  int checagens = 0;
  base::Cancelamento fim, nunca;
  const int r = noContexto([&] { ++checagens; }, fim, [&]() -> base::Tarefa<int> {
    EXPECT_EQ(checagens, 1) << "executar checks before the body";
    auto espera = ContextoDeEdicao::aguardar(depois(5ms, 42, nunca, nullptr));
    const int v = co_await std::move(espera);
    EXPECT_EQ(checagens, 3) << "before and after the wait";
    co_return v;
  });
  EXPECT_EQ(r, 42);
  EXPECT_EQ(checagens, 4) << "and after the body";

  // The awaited work's own failure, unchanged.
  EXPECT_THROW(noContexto([] {}, fim, [] { return ContextoDeEdicao::aguardar(falha()); }), std::logic_error);
}

TEST(ContextoDeEdicao, AnEndedRunStopsWaitingAtOnceAndDropsTheLateOutcome) {
  base::Cancelamento solta;
  bool terminou = false;
  // Ended before the wait: never completes, yet the wait fails at once.
  base::Cancelamento encerrado;
  encerrado.cancelar();
  std::int64_t inicio = g_get_monotonic_time();
  EXPECT_THROW(noContexto([] {}, encerrado,
                          [&] { return ContextoDeEdicao::aguardar(depois(10s, 1, solta, &terminou)); }),
               EdicaoEncerrada);
  EXPECT_LT(msDesde(inicio), 2000);

  // Ended while it waits.
  base::Cancelamento fim;
  inicio = g_get_monotonic_time();
  g_timeout_add(
      50, [](void* d) { static_cast<base::Cancelamento*>(d)->cancelar(); return G_SOURCE_REMOVE; }, &fim);
  EXPECT_THROW(noContexto([] {}, fim, [&] { return ContextoDeEdicao::aguardar(depois(10s, 1, solta, &terminou)); }),
               EdicaoEncerrada);
  EXPECT_LT(msDesde(inicio), 2000);
  EXPECT_FALSE(terminou);
  soltar(solta);
}

TEST(ContextoDeEdicao, AnInvalidRunFailsBeforeAndAfterTheWait) {
  base::Cancelamento nunca;
  bool valido = false;
  bool comecou = false;
  auto validar = [&] {
    if (!valido) throw EdicaoEncerrada();
  };
  // Invalid from the start: the awaited work never starts.
  EXPECT_THROW(noContexto(validar, nunca,
                          [&]() -> base::Tarefa<void> {
                            valido = false;
                            EXPECT_THROW(ContextoDeEdicao::conferir(), EdicaoEncerrada);
                            auto espera = ContextoDeEdicao::aguardar(depois(1ms, 1, nunca, &comecou));
                            co_await std::move(espera);
                          }),
               EdicaoEncerrada);
  EXPECT_FALSE(comecou);

  // Became invalid while it waited: the awaited value is there but the check
  // after the wait wins.
  valido = true;
  bool terminou = false;
  EXPECT_THROW(noContexto(validar, nunca,
                          [&]() -> base::Tarefa<int> {
                            g_timeout_add(
                                5, [](void* d) { *static_cast<bool*>(d) = false; return G_SOURCE_REMOVE; }, &valido);
                            auto espera = ContextoDeEdicao::aguardar(depois(40ms, 1, nunca, &terminou));
                            const int v = co_await std::move(espera);
                            co_return v;
                          }),
               EdicaoEncerrada);
  EXPECT_TRUE(terminou);
}

class ContextoNoPortao : public teste_governanca::ComPermissoes {};

TEST_F(ContextoNoPortao, ATurnStoppedWhileThePersonIsAskedEndsTheQuestionAtOnce) {
  definir(Capacidade::terminalLocal, Permissao::perguntar);
  base::Cancelamento fim, resposta;
  bool respondeu = false;
  // A question nobody answers for a long time.
  p().aoPerguntar = [&](Capacidade, std::string) -> base::Tarefa<bool> {
    co_await base::esperar(10s, resposta);
    respondeu = true;
    co_return true;
  };
  g_timeout_add(
      50, [](void* d) { static_cast<base::Cancelamento*>(d)->cancelar(); return G_SOURCE_REMOVE; }, &fim);
  const auto antes = p().historico().size();
  const std::int64_t inicio = g_get_monotonic_time();
  EXPECT_THROW(base::rodar(ContextoDeEdicao::rodar(
                   fim, [] { return Permissoes::instance().exigir(Capacidade::terminalLocal, "ls"); })),
               EdicaoEncerrada);
  EXPECT_LT(msDesde(inicio), 2000);
  EXPECT_EQ(p().historico().size(), antes);
  EXPECT_FALSE(respondeu);
  soltar(resposta);
}

} // namespace
} // namespace zerezi
