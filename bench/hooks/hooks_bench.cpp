// What enabled hooks that accept nothing cost a tool call: 50 ler_arquivo
// calls through a turn's own tool execution (events before and after each
// call, the journal, the tool itself), once with no hooks on the bus and once
// with ten enabled hooks of other event kinds or of another conversation,
// alternating over several runs of the same process. Reports the median time
// per call of each and the time the hooks add (goal: under 0.1 ms a call).
//
// Run: build/bench/hooks/hooks_bench [runs, default 9]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "app/estado/familias/ferramentas_do_turno.hpp"
#include "app/turnos/execucoes_do_turno.hpp"
#include "base/tarefa.hpp"
#include "bench/comum/ambiente.hpp"
#include "bench/comum/figura.hpp"
#include "bench/comum/turno_de_leitura.hpp"
#include "core/eventos_zerezi/eventos_zerezi.hpp"

namespace {

using namespace zerezi;
using Relogio = std::chrono::steady_clock;

constexpr int kChamadas = 50;

double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Ten hooks that each fail one test of acceptance: five listen to other
// kinds, five to the call events of another conversation.
void ligarHooksQueNaoAceitam() {
  auto& bus = EventosZerezi::instance();
  for (int i = 0; i < 10; ++i) {
    HookZerezi h;
    h.id = "bancada-" + std::to_string(i);
    h.acao = TipoAcaoHookZerezi::notificacao;
    h.habilitado = true;
    if (i < 5) {
      h.eventos = {TipoEventoZerezi::compactacao, TipoEventoZerezi::tarefaConcluida};
    } else {
      h.eventos = {TipoEventoZerezi::antesFerramenta, TipoEventoZerezi::depoisFerramenta};
      h.conversaId = "outra-conversa";
    }
    bus.registrarHook(std::move(h));
  }
}

void desligarHooks() {
  auto& bus = EventosZerezi::instance();
  for (const auto& h : bus.hooks()) bus.removerHook(h.id);
}

base::Tarefa<void> chamadas(ArgumentosDoCiclo::Executor executor, int rodada, int* falhas) {
  for (int i = 0; i < kChamadas; ++i) {
    PedidoFerramenta p;
    p.id = "r" + std::to_string(rodada) + "c" + std::to_string(i);
    p.nome = "ler_arquivo";
    p.argumentos = ValorJson(
        nlohmann::json{{"caminho", "src/modulo.txt"}, {"linha_inicial", 1 + i % 40}, {"quantidade_linhas", 1}});
    auto chamar = executor(std::move(p));
    const RespostaFerramenta r = co_await std::move(chamar);
    if (!r.ok) ++*falhas;
  }
}

} // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  bancada::Ambiente amb("hooks-bench");
  amb.usarProvedor("http://127.0.0.1:9/v1");

  bancada::abrirProjetoDeLeitura(amb);

  // A hook that ran would show here: none may.
  int rodaram = 0;
  EventosZerezi::instance().registrarExecutor(TipoAcaoHookZerezi::notificacao,
                                              [&rodaram](const HookZerezi&, const EventoZerezi&) -> base::Tarefa<void> {
                                                ++rodaram;
                                                co_return;
                                              });

  auto [s, e] = bancada::novoTurnoDeLeitura(amb);
  auto execucoes = ferramentasDoTurno(*amb.estado)._execucoesDoTurno(s, e);
  auto executor = execucoes->executorDoCiclo();

  bancada::Figura sem, com;
  int falhas = 0;
  // One warm-up round of each, not counted.
  for (int r = -1; r < rodadas; ++r) {
    for (const bool comHooks : {false, true}) {
      if (comHooks) ligarHooksQueNaoAceitam();
      const auto inicio = Relogio::now();
      base::rodar(chamadas(executor, r * 2 + (comHooks ? 1 : 0) + 2, &falhas));
      const double porChamada = ms(Relogio::now() - inicio) / kChamadas;
      desligarHooks();
      if (r < 0) continue;
      (comHooks ? com : sem).somar(porChamada);
    }
  }
  s.gerando = false;

  const double a = sem.mediana();
  const double b = com.mediana();
  std::printf("chamadas por rodada: %d, rodadas: %d\n", kChamadas, rodadas);
  std::printf("sem hooks:             mediana %.4f ms por chamada, pior %.4f ms\n", a, sem.pior());
  std::printf("dez hooks que recusam: mediana %.4f ms por chamada, pior %.4f ms\n", b, com.pior());
  std::printf("acréscimo por chamada: %.4f ms (meta < 0.1 ms), razão %.3fx\n", b - a, a > 0 ? b / a : 0.0);
  if (falhas || rodaram) {
    std::fprintf(stderr, "falhas de leitura: %d, hooks que rodaram: %d\n", falhas, rodaram);
    return 1;
  }
  return 0;
}
