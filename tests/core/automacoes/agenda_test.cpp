// The schedule: what a check dispatches and where it moves each automation,
// forced runs, a runner that fails or is slow, the gate, and a run's end.
#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "data/banco/espera_compartilhada.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/laco.hpp"
#include "tests/core/automacoes/apoio.hpp"

namespace fs = std::filesystem;
using nlohmann::json;
using zerezi::Automacao;
using zerezi::FrequenciaAutomacao;

namespace {

// Every wall-clock time below is Berlin's, so that a daily run can be
// followed across both daylight-saving changes.
class AgendaDasAutomacoes : public teste::ComAutomacoes {
protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) zonaDeAntes = tz;
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    ComAutomacoes::SetUp();
  }
  void TearDown() override {
    ComAutomacoes::TearDown();
    if (zonaDeAntes) setenv("TZ", zonaDeAntes->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

  json registro(std::string id, FrequenciaAutomacao f, std::int64_t proxima, bool ativa = true, int intervalo = 60) {
    return {{"id", id},
            {"titulo", "Rotina " + id},
            {"instrucao", "faça " + id},
            {"conversa_id", "c1"},
            {"frequencia", zerezi::nomeDaFrequencia(f)},
            {"intervalo_minutos", intervalo},
            {"proxima_execucao", proxima},
            {"ativa", ativa}};
  }
  // Writes the records and loads them with the clock at `em`.
  void carregarEm(std::int64_t em, const std::vector<json>& registros) {
    gravarArquivo(registros);
    acertarRelogio(em);
    base::rodar(loja.carregar());
  }
  Automacao a(const std::string& id) { return loja.porId(id).value(); }

  std::optional<std::string> zonaDeAntes;
};

using teste::horaLocal;

TEST_F(AgendaDasAutomacoes, OndeCadaVerificacaoDeixaAAutomacao) {
  struct Caso {
    const char* nome;
    FrequenciaAutomacao frequencia;
    int intervalo;
    std::int64_t proxima;
    bool ativa;
    std::int64_t carregadaEm;
    std::int64_t rodaEm;
    bool forcada;
    bool runnerFalha;
    // what follows
    std::size_t tarefas;
    bool atrasada;
    std::int64_t proximaDepois;
    bool ativaDepois;
    const char* estado;
    std::int64_t execucoes;
  };
  using F = FrequenciaAutomacao;
  const auto dia = [](int d, int h, int m = 0) { return horaLocal(2026, 6, d, h, m); };
  const Caso casos[] = {
      {"diária com o app fechado três dias", F::diariamente, 60, dia(1, 8), true, dia(4, 12), dia(4, 12), false, false,
       1, true, dia(5, 8), true, "rodando", 1},
      {"a cada 15 min verificada fora de hora", F::aCadaHora, 15, dia(1, 10), true, dia(1, 9), dia(1, 10, 40), false,
       false, 1, false, dia(1, 10, 45), true, "rodando", 1},
      {"exatamente na fronteira do período", F::aCadaHora, 60, dia(1, 10), true, dia(1, 9), dia(1, 11), false, false,
       1, false, dia(1, 12), true, "rodando", 1},
      {"uma vez se desliga e guarda a hora", F::umaVez, 60, dia(1, 10), true, dia(1, 9), dia(1, 10), false, false, 1,
       false, dia(1, 10), false, "rodando", 1},
      {"ainda não venceu", F::diariamente, 60, dia(1, 10), true, dia(1, 9), dia(1, 9, 59), false, false, 0, false,
       dia(1, 10), true, "", 0},
      {"desligada não roda na verificação", F::diariamente, 60, dia(1, 10), false, dia(1, 9), dia(1, 11), false,
       false, 0, false, dia(1, 10), false, "", 0},
      {"forçada roda a desligada de uma vez", F::umaVez, 60, dia(1, 10), false, dia(1, 9), dia(1, 10, 30), true,
       false, 1, false, dia(1, 10), false, "rodando", 1},
      {"forçada não move a agenda nem conta como atrasada", F::diariamente, 60, dia(1, 10), true, dia(2, 12),
       dia(2, 12), true, false, 1, false, dia(1, 10), true, "rodando", 1},
      {"runner que falha gasta a vez", F::aCadaHora, 60, dia(1, 10), true, dia(1, 9), dia(1, 10, 5), false, true, 0,
       false, dia(1, 11), true, "falhou ao iniciar", 1},
      // 08:00 the day before each change; a fixed 24 h lands an hour off.
      {"diária antes da primavera", F::diariamente, 60, horaLocal(2026, 3, 28, 8), true, horaLocal(2026, 3, 28, 7),
       horaLocal(2026, 3, 28, 8), false, false, 1, false, horaLocal(2026, 3, 29, 9), true, "rodando", 1},
      {"diária antes do outono", F::diariamente, 60, horaLocal(2026, 10, 24, 8), true, horaLocal(2026, 10, 24, 7),
       horaLocal(2026, 10, 24, 8), false, false, 1, false, horaLocal(2026, 10, 25, 7), true, "rodando", 1},
  };
  const auto runner = loja.executor;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    loja.esvaziarParaTestes();
    pedidos.clear();
    loja.executor = runner;
    if (c.runnerFalha) {
      loja.executor = [](const Automacao&) -> base::Tarefa<std::string> {
        throw std::runtime_error("Esta conversa já tem 4 trabalhadores rodando.");
        co_return "";
      };
    }
    carregarEm(c.carregadaEm, {registro("x", c.frequencia, c.proxima, c.ativa, c.intervalo)});
    acertarRelogio(c.rodaEm);
    if (c.forcada) base::rodar(loja.executarAgora("x"));
    else base::rodar(loja.verificarVencidas());

    ASSERT_EQ(pedidos.size(), c.tarefas);
    const Automacao depois = a("x");
    if (c.tarefas) {
      EXPECT_EQ(pedidos[0].atrasada, c.atrasada);
      EXPECT_EQ(depois.ultimaTarefaId, "tarefa-1");
    }
    EXPECT_EQ(depois.proximaExecucao, c.proximaDepois);
    EXPECT_EQ(depois.ativa, c.ativaDepois);
    EXPECT_EQ(depois.ultimoEstado, c.estado);
    EXPECT_EQ(depois.execucoes, c.execucoes);
    EXPECT_EQ(depois.executando, std::string(c.estado) == "rodando");
    if (c.execucoes) {
      EXPECT_EQ(depois.ultimaExecucao, c.rodaEm);
    }
    // What the check did is on disk too.
    EXPECT_EQ(lerArquivo()["automacoes"][0]["proxima_execucao"], c.proximaDepois);
    if (c.runnerFalha) {
      auto falhas = eventosDoLog("automacao_falhou_ao_iniciar");
      ASSERT_FALSE(falhas.empty());
      EXPECT_EQ(falhas.back()["nivel"], "erro");
      EXPECT_EQ(falhas.back()["dados"]["automacao"], "x");
      EXPECT_EQ(falhas.back()["dados"]["erro"], "Esta conversa já tem 4 trabalhadores rodando.");
    }
  }
  EXPECT_EQ(teste::horaDoRelogio(horaLocal(2026, 3, 29, 9)), 9);
}

TEST_F(AgendaDasAutomacoes, SoQuemVenceuRodaEUmaVezCada) {
  const auto h = [](int hora) { return horaLocal(2026, 6, 1, hora); };
  carregarEm(h(9), {registro("b", FrequenciaAutomacao::diariamente, h(12)),
                    registro("a", FrequenciaAutomacao::diariamente, h(10)),
                    registro("c", FrequenciaAutomacao::diariamente, h(11))});
  acertarRelogio(h(11));
  base::rodar(loja.verificarVencidas());
  ASSERT_EQ(pedidos.size(), 2u);
  EXPECT_EQ(pedidos[0].id, "a"); // store order
  EXPECT_EQ(pedidos[1].id, "c");
  EXPECT_EQ(pedidos[0].instrucao, "faça a");
  EXPECT_EQ(pedidos[0].titulo, "Rotina a");
  // A second check finds nothing due: the next times moved on.
  base::rodar(loja.verificarVencidas());
  EXPECT_EQ(pedidos.size(), 2u);
}

TEST_F(AgendaDasAutomacoes, DoisTiquesEnquantoORunnerComecaDaoUmaTarefa) {
  zerezi::banco::Sinal liberar;
  loja.executor = [this, &liberar](const Automacao& x) -> base::Tarefa<std::string> {
    pedidos.push_back(x);
    co_await liberar.esperar();
    co_return "tarefa-lenta";
  };
  const auto h = [](int hora, int m = 0) { return horaLocal(2026, 6, 1, hora, m); };
  carregarEm(h(9), {registro("x", FrequenciaAutomacao::aCadaHora, h(10))});
  acertarRelogio(h(10));
  base::disparar(loja.verificarVencidas(), "primeiro tique");
  acertarRelogio(h(10, 0) + 20'000);
  base::disparar(loja.verificarVencidas(), "segundo tique");
  base::disparar(loja.executarAgora("x"), "rodar agora durante o início");
  teste::girar(std::chrono::milliseconds(100));
  EXPECT_EQ(pedidos.size(), 1u);
  // The start is on disk before the runner answers.
  EXPECT_EQ(lerArquivo()["automacoes"][0]["executando"], true);
  EXPECT_EQ(lerArquivo()["automacoes"][0]["ultimo_estado"], "iniciando");

  liberar.disparar();
  ASSERT_TRUE(teste::esperarAte([&] { return a("x").ultimoEstado == "rodando"; }));
  EXPECT_EQ(a("x").ultimaTarefaId, "tarefa-lenta");
  EXPECT_EQ(a("x").execucoes, 1);
  EXPECT_EQ(pedidos.size(), 1u);
}

TEST_F(AgendaDasAutomacoes, OFimDeUmaTarefaSoMudaAAutomacaoDela) {
  const auto h = [](int hora) { return horaLocal(2026, 6, 1, hora); };
  carregarEm(h(9), {registro("x", FrequenciaAutomacao::diariamente, h(10)),
                    registro("nunca", FrequenciaAutomacao::diariamente, h(20))});
  acertarRelogio(h(10));
  base::rodar(loja.verificarVencidas());
  ASSERT_EQ(a("x").ultimaTarefaId, "tarefa-1");

  const std::string antes = lerArquivo().dump();
  const int notificadas = notificacoes;
  const int sincronizadas = sincronias;
  base::rodar(loja.registrarConclusao("tarefa-de-outra-coisa", "terminou"));
  base::rodar(loja.registrarConclusao("", "terminou")); // "nunca" has no task id
  EXPECT_EQ(lerArquivo().dump(), antes);
  EXPECT_EQ(notificacoes, notificadas);
  EXPECT_EQ(sincronias, sincronizadas);
  EXPECT_EQ(a("nunca").ultimoEstado, "");

  // A forced run over a running one: the first task's end no longer counts.
  base::rodar(loja.executarAgora("x"));
  EXPECT_EQ(a("x").ultimaTarefaId, "tarefa-2");
  base::rodar(loja.registrarConclusao("tarefa-1", "terminou"));
  EXPECT_TRUE(a("x").executando);

  base::rodar(loja.registrarConclusao("tarefa-2", "falhou"));
  EXPECT_FALSE(a("x").executando);
  EXPECT_EQ(a("x").ultimoEstado, "falhou");
  EXPECT_EQ(lerArquivo()["automacoes"][0]["ultimo_estado"], "falhou");
  EXPECT_EQ(sincronias, sincronizadas + 3); // the forced run's two steps and the end
}

TEST_F(AgendaDasAutomacoes, UmaExecucaoInterrompidaVoltaARodarSemPedirSincronia) {
  json r = registro("x", FrequenciaAutomacao::diariamente, horaLocal(2026, 6, 2, 8));
  r["executando"] = true;
  r["ultima_tarefa_id"] = "tarefa-velha";
  carregarEm(horaLocal(2026, 6, 1, 9), {r});
  EXPECT_EQ(a("x").ultimoEstado, "interrompida");
  base::rodar(loja.registrarRetomada("x"));
  EXPECT_TRUE(a("x").executando);
  EXPECT_EQ(a("x").ultimoEstado, "rodando");
  EXPECT_EQ(lerArquivo()["automacoes"][0]["executando"], true);
  EXPECT_EQ(sincronias, 0);
  base::rodar(loja.registrarConclusao("tarefa-velha", "terminou"));
  EXPECT_EQ(a("x").ultimoEstado, "terminou");
}

TEST_F(AgendaDasAutomacoes, PortaoFechadoSemRunnerOuSemLigarAquiNadaRoda) {
  const auto h = [](int hora) { return horaLocal(2026, 6, 1, hora); };
  carregarEm(h(9), {registro("x", FrequenciaAutomacao::diariamente, h(10))});
  acertarRelogio(h(11));
  const std::string antes = lerArquivo().dump();

  // Start-up has not reopened the last conversation yet.
  bool pronto = false;
  loja.podeDespachar = [&pronto](const Automacao&) -> std::optional<bool> {
    if (!pronto) return false;
    return std::nullopt; // no answer lets it go
  };
  base::rodar(loja.verificarVencidas());
  base::rodar(loja.executarAgora("x"));
  EXPECT_TRUE(pedidos.empty());
  EXPECT_EQ(lerArquivo().dump(), antes);

  // No runner installed.
  pronto = true;
  auto runner = std::move(loja.executor);
  loja.executor = nullptr;
  base::rodar(loja.verificarVencidas());
  EXPECT_EQ(a("x").execucoes, 0);

  // With the settings store, one that came from the account waits for the
  // person to switch it on here; one made here is on at once.
  fs::path pasta = fs::path(raiz) / "preferencias";
  fs::create_directories(pasta);
  zerezi::Store store;
  base::rodar(store.init((pasta / "configuracoes.json").string()));
  loja.usar(store);
  loja.executor = std::move(runner);
  base::rodar(loja.verificarVencidas());
  base::rodar(loja.executarAgora("x"));
  EXPECT_TRUE(pedidos.empty());
  EXPECT_EQ(a("x").proximaExecucao, h(10)); // still due
  EXPECT_EQ(lerArquivo().dump(), antes);

  auto feita = base::rodar(loja.criar({.conversaId = "c1", .instrucao = "aqui", .proximaExecucao = h(10)}));
  EXPECT_TRUE(loja.ligadaAqui(feita.id));

  base::rodar(loja.ligarAqui("x", true));
  base::rodar(loja.verificarVencidas());
  ASSERT_EQ(pedidos.size(), 2u);
  EXPECT_EQ(pedidos[0].id, "x");
  EXPECT_EQ(pedidos[1].id, feita.id);
  EXPECT_EQ(a("x").proximaExecucao, horaLocal(2026, 6, 2, 10));
  base::rodar(loja.encerrar());
  loja.soltar();
  base::rodar(store.persistido());
}

TEST_F(AgendaDasAutomacoes, OCarregarLigaORelogioEOEncerrarODesliga) {
  EXPECT_FALSE(loja.relogioAndando());
  base::rodar(loja.carregar());
  EXPECT_TRUE(loja.relogioAndando());
  base::rodar(loja.carregar()); // a second load replaces the timer
  EXPECT_TRUE(loja.relogioAndando());
  base::rodar(loja.encerrar());
  EXPECT_FALSE(loja.relogioAndando());
}

TEST(ProximaExecucao, PassosFixosDesdeAHoraMarcada) {
  Automacao a;
  a.proximaExecucao = 1'000'000;
  a.frequencia = FrequenciaAutomacao::umaVez;
  EXPECT_EQ(zerezi::Automacoes::proximaDepois(a, 99'000'000), 1'000'000);
  a.frequencia = FrequenciaAutomacao::semanalmente;
  EXPECT_EQ(zerezi::Automacoes::proximaDepois(a, 0), 1'000'000 + 604'800'000);
  EXPECT_EQ(zerezi::Automacoes::proximaDepois(a, 1'000'000 + 604'800'000), 1'000'000 + 2 * 604'800'000LL);
  a.frequencia = FrequenciaAutomacao::aCadaHora;
  a.intervaloMinutos = 1; // clamped again to 15
  EXPECT_EQ(zerezi::Automacoes::proximaDepois(a, 1'000'000), 1'000'000 + 15 * 60'000);
}

} // namespace
