#include "llm/ciclo/orcamento_ciclo_ferramentas.hpp"

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/ciclo/limite_absoluto.hpp"
#include "llm/ciclo/tetos_ferramenta.hpp"
#include "tests/comum/laco.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;
using ms = std::chrono::milliseconds;

TEST(TetosPara, PresetsByEndpointAndModeAndTheProvidersOverrides) {
  struct Caso {
    const char* endereco;
    std::optional<ms> duracao;
    ModoDeUso uso;
    std::optional<int> voltas;
    TetosFerramenta esperado;
  };
  const Caso casos[] = {
      {"http://localhost:11434/v1/chat", {}, ModoDeUso::chat, {}, {8, 0, 4, 480s}},
      {"http://localhost:11434", {}, ModoDeUso::code, {}, {8, 0, 4, 480s}}, // local wins over code
      {"http://172.20.0.5:8080", {}, ModoDeUso::chat, {}, {8, 0, 4, 480s}},
      {"http://172.32.0.5:8080", {}, ModoDeUso::chat, {}, {60, 0, 6, 900s}},
      // The mended rule: a name beginning with "fd" is a name, not a local address.
      {"https://fdexample.com/v1", {}, ModoDeUso::chat, {}, {60, 0, 6, 900s}},
      {"http://[fd12::1]:8000", {}, ModoDeUso::chat, {}, {8, 0, 4, 480s}},
      {"https://api.example.com", {}, ModoDeUso::code, {}, {200, 0, 8, 2700s}},
      {"https://api.example.com", {}, ModoDeUso::chat, {}, {60, 0, 6, 900s}},
      {"https://api.example.com", {}, ModoDeUso::chat, 0, {60, 0, 6, 900s}},
      {"https://api.example.com", 30min, ModoDeUso::chat, {}, {60, 0, 6, 1800s}},
      {"https://api.example.com", 0min, ModoDeUso::code, 12, {12, 0, 8, 2700s}},
      {"runtime://codigo", 5min, ModoDeUso::code, -3, {200, 0, 8, 300s}},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(tetosPara(c.endereco, c.duracao, c.uso, c.voltas), c.esperado) << c.endereco;
  }
  EXPECT_EQ(tetosPara("http://localhost", {}, ModoDeUso::chat, {}).texto(),
            "TetosFerramenta(voltas: 8, recuperacoes: 0, semProgresso: 4, duracao: 480000ms)");
  EXPECT_EQ(paraTexto(ModoDeUso::code), "ModoDeUso.code");
}

// The person's settings on the provider reach the turn's ceilings.
TEST(OrcamentoCicloFerramentas, TheProvidersOwnRoundsAndMinutesSetTheTurnsCeilings) {
  ProviderProfile local("p1");
  local.baseUrl = "http://127.0.0.1:8080/v1";
  EXPECT_EQ(tetosDoPerfil(local, ModoDeUso::code), tetos_ferramenta::kLocal);
  local.voltasFerramenta = 50;
  local.minutosCicloFerramentas = 20;
  EXPECT_EQ(tetosDoPerfil(local, ModoDeUso::code), (TetosFerramenta{50, 0, 4, std::chrono::minutes(20)}));
  ProviderProfile oficial("p2");
  oficial.baseUrl = "http://127.0.0.1:9/v1";
  oficial.access = ProviderAccess::contaOficial;
  oficial.runtimeId = "codigo";
  // Through an official client the address is the runtime's, not a loopback one.
  EXPECT_EQ(tetosDoPerfil(oficial, ModoDeUso::code), tetos_ferramenta::kCodigo);
}

TEST(OrcamentoCicloFerramentas, RoundLimitByElapsedTimeFloorAndMissionBudget) {
  struct Caso {
    ms duracao;
    std::optional<ms> missao;
    ms decorrido;
    bool primeira;
    std::optional<ms> esperado;
  };
  const Caso casos[] = {
      {900s, {}, 0s, true, 900s},
      {900s, {}, 780s, false, 120s},  // exactly the floor
      {900s, {}, 781s, false, {}},
      {900s, 300s, 0s, true, 300s},   // the mission is shorter than the cycle
      {900s, 300s, 200s, false, {}},  // 100 s is below the 120 s floor
      {900s, 2000s, 0s, true, 900s},
      {60s, {}, 0s, true, 60s},       // a short cycle gets its first round
      {60s, {}, 1s, false, {}},       // and no later one
      {60s, {}, 10s, true, 50s},
      {60s, 30s, 0s, true, {}},       // a mission shorter than a short cycle: below its floor
      {900s, -5s, 0s, true, {}},      // a spent mission leaves nothing
      {900s, {}, 950s, false, {}},
  };
  for (const auto& c : casos) {
    OrcamentoCicloFerramentas o(c.duracao, c.missao);
    EXPECT_EQ(o.limiteDaVolta(c.decorrido, c.primeira), c.esperado)
        << c.duracao.count() << " " << (c.missao ? c.missao->count() : -1) << " " << c.decorrido.count();
  }
  EXPECT_EQ(OrcamentoCicloFerramentas(900s, -5s).duracaoAbsoluta(), 0s);
  EXPECT_EQ(OrcamentoCicloFerramentas(900s).restante(1000s), 0s);
  EXPECT_THROW(OrcamentoCicloFerramentas(0s), std::invalid_argument);
  EXPECT_THROW(OrcamentoCicloFerramentas(-1s), std::invalid_argument);
}

TEST(OrcamentoCicloFerramentas, MessagesCarryTheCodeTheCeilingAndTheMission) {
  EXPECT_EQ(OrcamentoCicloFerramentas(900s).mensagem(),
            "fallback_ferramentas_esgotadas: o ciclo de ferramentas atingiu o limite seguro de tempo; Teto "
            "configurado: 900 segundo(s) por ciclo. Retome do último ponto seguro confirmado ou divida a tarefa em "
            "partes menores; confira ações sem resultado confirmado antes de repeti-las.");
  EXPECT_EQ(OrcamentoCicloFerramentas(900s, 300500ms).mensagem(true),
            "verificacao_pendente: o ciclo de ferramentas não iniciou outra rodada porque o tempo restante não "
            "comporta o piso de 120 segundo(s); Teto configurado: 900 segundo(s) por ciclo; orçamento restante da "
            "missão no início do ciclo: 300 segundo(s). A tarefa longa pode continuar automaticamente se houver "
            "progresso confirmado e a continuação automática estiver ativa. Retome do último ponto seguro "
            "confirmado ou divida a tarefa em partes menores; confira ações sem resultado confirmado antes de "
            "repeti-las.");
  // Without a mission, even before a round it is the fallback code.
  const std::string antes = OrcamentoCicloFerramentas(60s).mensagem(true);
  EXPECT_EQ(antes.rfind("fallback_ferramentas_esgotadas: o ciclo de ferramentas não iniciou outra rodada", 0), 0u);
  EXPECT_EQ(antes.find("missão"), std::string::npos);
  // With a mission, the case after a round keeps the fallback code.
  EXPECT_EQ(OrcamentoCicloFerramentas(900s, 300s).mensagem().rfind("fallback_ferramentas_esgotadas: ", 0), 0u);
}

// ---- the hard limit of a stream ----

base::Fluxo<int> numeros(int n, bool travarNoFim, bool* destruida) {
  struct Marca {
    bool* d;
    ~Marca() {
      if (d) *d = true;
    }
  } marca{destruida};
  for (int i = 0; i < n; ++i) co_yield i;
  if (travarNoFim) co_await base::esperar(20s);
}

struct Leitura {
  std::vector<int> valores;
  std::string erro;
};

base::Tarefa<Leitura> ler(base::Fluxo<int> f, int parar = -1) {
  Leitura l;
  try {
    while (auto v = co_await f.proximo()) {
      l.valores.push_back(*v);
      if (*v == parar) co_return l; // the reader drops the stream
    }
  } catch (const std::exception& e) {
    l.erro = e.what();
  }
  co_return l;
}

TEST(ComLimiteAbsoluto, ForwardsAndInterruptsOnceAtTheEndOfTheSource) {
  int interrupcoes = 0, erros = 0;
  bool destruida = false;
  auto f = comLimiteAbsoluto(numeros(3, false, &destruida), 5s, [&] { ++interrupcoes; },
                             [&] { ++erros; return std::make_exception_ptr(std::runtime_error("tempo")); });
  auto l = base::rodar(ler(std::move(f)));
  EXPECT_EQ(l.valores, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(l.erro, "");
  EXPECT_EQ(interrupcoes, 1);
  EXPECT_EQ(erros, 0);
  EXPECT_TRUE(destruida);
}

TEST(ComLimiteAbsoluto, AStalledSourceFailsWithTheTimeErrorAndIsGivenUp) {
  int interrupcoes = 0;
  bool destruida = false;
  auto f = comLimiteAbsoluto(numeros(2, true, &destruida), 40ms,
                             [&] {
                               ++interrupcoes;
                               throw std::runtime_error("ignored");
                             },
                             [] { return std::make_exception_ptr(std::runtime_error("tempo esgotado")); });
  auto l = base::rodar(ler(std::move(f)));
  EXPECT_EQ(l.valores, (std::vector<int>{0, 1}));
  EXPECT_EQ(l.erro, "tempo esgotado");
  EXPECT_EQ(interrupcoes, 1);
  EXPECT_TRUE(destruida);
}

// A source whose abort surfaces as its own failure, as an HTTP exchange's does.
base::Fluxo<int> abortavel(base::Cancelamento aborto) {
  co_yield 0;
  bool abortada = false;
  try {
    co_await base::esperar(20s, aborto);
  } catch (const base::TarefaCancelada&) {
    abortada = true;
  }
  if (abortada) throw std::runtime_error("abortado");
}

TEST(ComLimiteAbsoluto, PastTheLimitTheAbortedSourcesOwnFailureReadsAsTheTimeLimit) {
  base::Cancelamento aborto;
  auto f = comLimiteAbsoluto(abortavel(aborto), 30ms, [aborto] { aborto.cancelar(); },
                             [] { return std::make_exception_ptr(std::runtime_error("tempo esgotado")); });
  auto l = base::rodar(ler(std::move(f)));
  EXPECT_EQ(l.erro, "tempo esgotado");
  EXPECT_TRUE(aborto.cancelado());
}

TEST(ComLimiteAbsoluto, AReaderDroppingTheStreamInterruptsOnceAndNeverSeesTheTimeError) {
  int interrupcoes = 0, erros = 0;
  {
    auto f = comLimiteAbsoluto(numeros(5, true, nullptr), 30ms, [&] { ++interrupcoes; },
                               [&] { ++erros; return std::make_exception_ptr(std::runtime_error("tempo")); });
    auto l = base::rodar(ler(std::move(f), 1));
    EXPECT_EQ(l.valores, (std::vector<int>{0, 1}));
  }
  EXPECT_EQ(interrupcoes, 1);
  teste::girar(80ms); // past the limit: the timer went with the stream
  EXPECT_EQ(interrupcoes, 1);
  EXPECT_EQ(erros, 0);
}

} // namespace
} // namespace zerezi
