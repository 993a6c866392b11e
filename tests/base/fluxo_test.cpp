#include "base/fluxo.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::chrono_literals;
using base::Cancelamento;
using base::Fluxo;
using base::Tarefa;

namespace {

Fluxo<int> contar(int n, std::chrono::milliseconds pausa, int* passos = nullptr) {
  for (int i = 1; i <= n; ++i) {
    if (pausa.count() > 0) co_await base::esperar(pausa);
    if (passos) ++*passos;
    co_yield i;
  }
}

Tarefa<std::vector<int>> lerTudo(Fluxo<int> f) {
  std::vector<int> r;
  while (auto v = co_await f.proximo()) r.push_back(*v);
  co_return r;
}

TEST(Fluxo, EntregaOsValoresEmOrdemComESemEsperas) {
  EXPECT_EQ(base::rodar(lerTudo(contar(3, 0ms))), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(base::rodar(lerTudo(contar(3, 2ms))), (std::vector<int>{1, 2, 3}));
  // A long synchronous stream must not grow the stack per value.
  EXPECT_EQ(base::rodar(lerTudo(contar(200000, 0ms))).size(), 200000u);
}

TEST(Fluxo, NadaCorreAntesDaPrimeiraLeituraECadaValorEsperaOLeitor) {
  int passos = 0;
  auto f = contar(5, 0ms, &passos);
  EXPECT_EQ(passos, 0);
  auto ler1 = [&]() -> Tarefa<int> { co_return *co_await f.proximo(); };
  EXPECT_EQ(base::rodar(ler1()), 1);
  EXPECT_EQ(passos, 1);
}

Fluxo<int> falhar() {
  co_yield 1;
  co_await base::esperar(1ms);
  throw std::runtime_error("quebrou");
}

TEST(Fluxo, AExcecaoDoProdutorChegaAoLeitor) {
  auto t = [&]() -> Tarefa<std::string> {
    auto f = falhar();
    EXPECT_EQ(*co_await f.proximo(), 1);
    try {
      co_await f.proximo();
    } catch (const std::runtime_error& e) {
      co_return e.what();
    }
    co_return "";
  };
  EXPECT_EQ(base::rodar(t()), "quebrou");
}

struct Marca {
  bool* destruido;
  ~Marca() { *destruido = true; }
};

Fluxo<int> longo(bool* destruido) {
  Marca m{destruido};
  co_yield 1;
  co_await base::esperar(10s);
  co_yield 2;
}

TEST(Fluxo, DestruirOFluxoDestroiOProdutorParadoNumaEspera) {
  bool destruido = false;
  {
    auto t = [&]() -> Tarefa<void> {
      auto f = longo(&destruido);
      co_await f.proximo();
    };
    base::rodar(t());
  }
  EXPECT_TRUE(destruido);
}

TEST(Fluxo, UmCancelamentoDuranteALeituraSoltaOLeitorEAbandonaOProdutor) {
  bool destruido = false;
  auto t = [&]() -> Tarefa<bool> {
    auto f = longo(&destruido);
    Cancelamento prazo;
    EXPECT_EQ(*co_await f.proximo(prazo), 1);
    auto cancelar = [](gpointer p) -> gboolean {
      static_cast<Cancelamento*>(p)->cancelar();
      return G_SOURCE_REMOVE;
    };
    g_timeout_add(5, cancelar, &prazo);
    try {
      co_await f.proximo(prazo);
    } catch (const base::TarefaCancelada&) {
      EXPECT_TRUE(f.terminado());
      EXPECT_FALSE(destruido);
      co_return true;
    }
    co_return false;
  };
  EXPECT_TRUE(base::rodar(t()));
  EXPECT_TRUE(destruido);
}

} // namespace
