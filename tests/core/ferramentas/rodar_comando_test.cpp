// rodar_comando outside the terminal: what never runs, what is handed to a
// background task, and the limits a durable command is awaited under, with
// real processes.
#include <gtest/gtest.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/ferramentas/comando/rodar_comando.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "core/tarefas/tarefas.hpp"
#include "tests/core/governanca/fixture.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;

class RodarComando : public teste_governanca::ComPermissoes {
protected:
  void SetUp() override {
    ComPermissoes::SetUp();
    registrarFerramentaDeComando();
    base::rodar(p().aplicar(Politica::acessoCompleto));
    char* d = g_dir_make_tmp("rodar-XXXXXX", nullptr);
    pasta = d;
    g_free(d);
  }
  void TearDown() override {
    for (const auto& t : Tarefas::instance().lista)
      if (t.ativa()) base::rodar(Tarefas::instance().parar(t.id));
    Ferramentas::limitesDoComando() = {};
    CatalogoDeFerramentas::instance().remover("rodar_comando");
    ComPermissoes::TearDown();
  }

  RespostaFerramenta rodar(nlohmann::ordered_json args, ChamadaDeFerramenta chamada = {}) {
    if (!chamada.projeto) chamada.projeto = Projeto{.nome = "p", .caminho = pasta};
    PedidoFerramenta pedido{"c1", "rodar_comando", ValorJson(std::move(args)), false, {}};
    return base::rodar(Ferramentas::instance().atender(std::move(pedido), std::move(chamada)));
  }
  static base::Tarefa<void> ateAcabar(Tarefa t) {
    while (true) {
      const Tarefa* agora = Tarefas::instance().porId(t.id);
      if (!agora || (agora->estado != EstadoTarefa::rodando && agora->estado != EstadoTarefa::pausada)) co_return;
      co_await base::esperar(20ms);
    }
  }
  static const Tarefa& tarefaDe(const RespostaFerramenta& r) {
    const auto inicio = r.texto.find("id=") + 3;
    const auto id = r.texto.substr(inicio, r.texto.find_first_of(". );", inicio) - inicio);
    const Tarefa* t = Tarefas::instance().porId(id);
    EXPECT_NE(t, nullptr) << r.texto;
    return *t;
  }
  // Running, neither gone nor a zombie nobody reaped yet; a killed process
  // takes a moment to go.
  static bool vivo(const std::string& arquivoDoPid) {
    std::ifstream f(arquivoDoPid);
    int pid = 0;
    f >> pid;
    if (pid <= 0) return false;
    for (int i = 0; i < 50; ++i) {
      std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
      std::string campo, nome, estado;
      if (!(stat >> campo >> nome >> estado) || estado == "Z" || estado == "X") return false;
      g_usleep(20000);
    }
    return true;
  }

  std::string pasta;
};

TEST_F(RodarComando, ReadableDurationsAndCeilings) {
  const std::pair<std::chrono::microseconds, const char*> duracoes[] = {
      {3min, "3 min"}, {20min, "20 min"}, {90s, "1 min"}, {45s, "45 s"}, {0s, "0 s"}, {999ms, "0 s"}};
  for (const auto& [d, texto] : duracoes) EXPECT_EQ(Ferramentas::_duracaoLegivel(d), texto);
  const std::pair<std::optional<long long>, std::chrono::minutes> tetos[] = {
      {std::nullopt, 20min}, {0, 20min}, {-5, 20min}, {300, 20min}, {900, 30min}, {1800, 60min}, {5000, 60min},
      {1LL << 62, 60min}};
  for (const auto& [estimativa, teto] : tetos)
    EXPECT_EQ(Ferramentas::_tetoDoComando(estimativa), teto) << estimativa.value_or(-1);
}

TEST_F(RodarComando, APreviewOpenerAndARefusedDiskScanRunNothing) {
  const auto antes = Tarefas::instance().lista.size();
  const auto previa = rodar({{"comando", "xdg-open index.html"}});
  EXPECT_FALSE(previa.ok);
  EXPECT_EQ(previa.rotulo, "Prévia não aberta automaticamente");
  EXPECT_TRUE(previa.texto.starts_with("Não abra HTML/SVG pela associação do sistema."));
  EXPECT_EQ(previa.detalhe, "xdg-open index.html");

  base::rodar(p().aplicar(Politica::solicitar));
  respostas = {false};
  const auto recusada = rodar({{"comando", "find / -name segredo"}});
  EXPECT_FALSE(recusada.ok);
  EXPECT_TRUE(recusada.rotulo.starts_with("Recusado")) << recusada.rotulo;
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_TRUE(pedidos[0].texto.find("varrer o disco inteiro: find / -name segredo") != std::string::npos);
  EXPECT_TRUE(pedidos[0].texto.find("Este comando varre o disco inteiro") != std::string::npos);
  EXPECT_EQ(Tarefas::instance().lista.size(), antes);
}

TEST_F(RodarComando, LongAndConfirmedDiskWorkBecomesABackgroundTaskAtOnce) {
  const auto longo = rodar({{"comando", "echo promovido > saida.txt"}, {"duracao_estimada_segundos", 60.7}},
                           {.conversaId = "conv-1"});
  EXPECT_TRUE(longo.ok);
  EXPECT_EQ(longo.nome, "rodar_em_segundo_plano");
  EXPECT_EQ(longo.rotulo, "Rodando atrás: echo promovido > saida.txt");
  EXPECT_TRUE(longo.texto.starts_with("Comando longo promovido automaticamente para uma tarefa durável. id="));
  const Tarefa& t = tarefaDe(longo);
  EXPECT_EQ(t.conversaId, "conv-1");
  base::rodar(ateAcabar(t));
  EXPECT_EQ(Tarefas::instance().porId(t.id)->estado, EstadoTarefa::terminou);
  EXPECT_EQ(Tarefas::instance().porId(t.id)->codigoSaida, 0);
  std::ifstream escrito(pasta + "/saida.txt");
  std::string linha;
  std::getline(escrito, linha);
  EXPECT_EQ(linha, "promovido") << "ran in the project's folder";

  // An estimate written as text, a full stop for decimals in any locale.
  for (const char* estimativa : {"75", " 60.5 ", "1e300"}) {
    const auto r = rodar({{"comando", "true"}, {"duracao_estimada_segundos", estimativa}});
    EXPECT_EQ(r.nome, "rodar_em_segundo_plano") << estimativa;
    base::rodar(ateAcabar(tarefaDe(r)));
  }

  base::rodar(p().aplicar(Politica::solicitar));
  respostas = {true, true}; // the scan, then the task's own command gate
  const auto varredura = rodar({{"comando", "ls /proc > /dev/null"}});
  EXPECT_TRUE(varredura.ok) << varredura.texto;
  EXPECT_TRUE(varredura.texto.starts_with("Varredura do disco inteiro autorizada e posta para rodar ATRÁS"));
  base::rodar(ateAcabar(tarefaDe(varredura)));
}

TEST_F(RodarComando, ADurableCommandIsAwaitedAndItsEndReported) {
  ChamadaDeFerramenta chamada{.conversaId = "conv-2"};
  chamada.aguardarComandoDuravel = ateAcabar;
  const auto r = rodar({{"comando", "echo feito; exit 3"}}, chamada);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.nome, "rodar_comando");
  EXPECT_EQ(r.rotulo, "echo feito; exit 3 — falhou (saída 3)");
  EXPECT_EQ(r.texto, "feito\n");
  const auto bem = rodar({{"comando", "printf ok"}}, chamada);
  EXPECT_TRUE(bem.ok);
  EXPECT_EQ(bem.rotulo, "printf ok — concluída");

  // A local server is left running behind the answer.
  const auto servidor = rodar({{"comando", "python3 -m http.server 0 --bind 127.0.0.1"}}, chamada);
  EXPECT_TRUE(servidor.ok);
  EXPECT_EQ(servidor.nome, "rodar_em_segundo_plano");
  EXPECT_TRUE(servidor.texto.starts_with("Servidor iniciado em segundo plano (id="));
  EXPECT_TRUE(tarefaDe(servidor).ativa());
}

// Under a mission, a short command the turn waits for is the turn's own
// step; only a long one is work the mission waits for after the turn.
TEST_F(RodarComando, OnlyALongCommandIsLinkedToTheMissionAsDurableWork) {
  char* d = g_dir_make_tmp("missoes-XXXXXX", nullptr);
  const std::string pastaDasMissoes = d;
  g_free(d);
  auto& missoes = MissoesLongas::instance();
  missoes.definirPastaParaTestes(pastaDasMissoes);
  base::rodar(missoes.carregar());
  ASSERT_TRUE(base::rodar(missoes.iniciarCiclo(1000, "conv-3", "linux local", "", "m", "Corrija o build", {},
                                               PoliticaMissaoLonga{}, "", "p1")));
  ChamadaDeFerramenta chamada{.conversaId = "conv-3"};
  chamada.aguardarComandoDuravel = ateAcabar;

  EXPECT_TRUE(rodar({{"comando", "printf ok"}}, chamada).ok);
  EXPECT_TRUE(missoes.daConversa("conv-3")->tarefas.empty());
  EXPECT_EQ(missoes.daConversa("conv-3")->estado, EstadoMissaoLonga::ativa);

  const auto longo = rodar({{"comando", "printf longo"}, {"duracao_estimada_segundos", 600}}, chamada);
  EXPECT_TRUE(longo.ok) << longo.texto;
  const auto tarefas = missoes.daConversa("conv-3")->tarefas;
  ASSERT_EQ(tarefas.size(), 1u);
  const Tarefa* t = Tarefas::instance().porId(tarefas[0].id);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->comando, "printf longo");

  base::rodar(missoes.salvamentoPendente());
  std::filesystem::remove_all(pastaDasMissoes);
  base::rodar(missoes.carregar());
  missoes.definirPastaParaTestes({});
}

TEST_F(RodarComando, TheLimitsStopASilentOrOverlongTaskWithEveryChild) {
  auto& limites = Ferramentas::limitesDoComando();
  limites.conferencia = 20ms;
  limites.semSaida = 300ms;
  limites.tetoPadrao = 5s;
  ChamadaDeFerramenta chamada;
  chamada.aguardarComandoDuravel = ateAcabar;
  const std::string pid = pasta + "/pid";
  const auto silencioso = rodar({{"comando", "echo antes; sleep 30 & echo $! > pid; wait"}}, chamada);
  EXPECT_FALSE(silencioso.ok);
  EXPECT_EQ(silencioso.rotulo, "Tempo esgotado: echo antes; sleep 30 & echo $! > pid; wait");
  EXPECT_TRUE(silencioso.texto.starts_with("[tempo esgotado: sem nenhuma saída por 0 s. O processo e todos os filhos "
                                           "foram encerrados."))
      << silencioso.texto;
  // What it printed follows the reason; the shell may still report its
  // killed child ("Terminated") when the stop reaches it after the child.
  EXPECT_NE(silencioso.texto.find("]\nantes"), std::string::npos) << silencioso.texto;
  EXPECT_FALSE(vivo(pid)) << "the child the shell started is gone too";

  limites.semSaida = 5s;
  limites.tetoPadrao = 400ms;
  const auto falante = rodar({{"comando", "while true; do echo x; sleep 0.05; done"}}, chamada);
  EXPECT_TRUE(falante.texto.starts_with("[tempo esgotado: passou do limite de 0 s.")) << falante.texto;
}

TEST_F(RodarComando, APausedTaskOutlivesTheLimitsAndAFailedWaitStopsItsTask) {
  auto& limites = Ferramentas::limitesDoComando();
  limites.conferencia = 20ms;
  limites.semSaida = 100ms;
  const Tarefa t = base::rodar(Tarefas::instance().iniciar("sleep 30", "", "dorme"));
  auto pausar = [](Tarefa t) -> base::Tarefa<void> {
    for (auto& x : Tarefas::instance().lista)
      if (x.id == t.id) x.estado = EstadoTarefa::pausada;
    co_await base::esperar(400ms);
  };
  EXPECT_EQ(base::rodar(Ferramentas::_aguardarComandoComLimites(t, pausar, std::nullopt)), std::nullopt);
  for (auto& x : Tarefas::instance().lista)
    if (x.id == t.id) x.estado = EstadoTarefa::rodando;

  limites.semSaida = 10s;
  auto falha = [](Tarefa) -> base::Tarefa<void> {
    co_await base::esperar(50ms);
    throw std::runtime_error("a missão acabou");
  };
  EXPECT_THROW(base::rodar(Ferramentas::_aguardarComandoComLimites(t, falha, std::nullopt)), std::runtime_error);
  EXPECT_FALSE(Tarefas::instance().porId(t.id)->ativa()) << "no command outlives a failed wait";
}

TEST_F(RodarComando, StoppingEveryTaskEndsTheirProcessesToo) {
  const Tarefa t = base::rodar(Tarefas::instance().iniciar("sleep 30 & echo $! > pid; wait", "", "dorme",
                                                           {.pasta = pasta}));
  const std::string pid = pasta + "/pid";
  auto dormir = []() -> base::Tarefa<void> { co_await base::esperar(20ms); };
  const auto escrito = [&] {
    std::ifstream f(pid);
    int n = 0;
    return static_cast<bool>(f >> n);
  };
  for (int i = 0; i < 100 && !escrito(); ++i) base::rodar(dormir());
  ASSERT_TRUE(vivo(pid));
  base::rodar(Tarefas::instance().pararTudo());
  EXPECT_EQ(Tarefas::instance().porId(t.id)->estado, EstadoTarefa::parada);
  EXPECT_FALSE(vivo(pid));
}

} // namespace
} // namespace zerezi
