// The resource sampler over 32 running tasks, as the task monitors call it:
// each round measures all 32 at once, registers each sample and judges the
// saturation. Reports per run, beside the same reading done by hand in the
// same process (two reads of /proc/stat and one of /proc/meminfo):
//   - the CPU time (this process and its children, df and xprop) per sample;
//   - the CPU time per direct reading, and the ratio of the two;
//   - the wall time of a round of 32.
//
// Run: build/bench/recursos_tarefa_longa/recursos_tarefa_longa_bench [rounds, default 5] [runs, default 3]
#include <sys/resource.h>

#include <glib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "bench/comum/figura.hpp"
#include "core/tarefas/recursos_tarefa_longa.hpp"

namespace {

using Relogio = std::chrono::steady_clock;
constexpr int kTarefas = 32;

double cpuSegundos() {
  auto s = [](int quem) {
    rusage u{};
    getrusage(quem, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
  };
  return s(RUSAGE_SELF) + s(RUSAGE_CHILDREN);
}

std::string ler(const char* caminho) {
  std::ifstream f(caminho);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

struct Medida {
  double cpuPorAmostraMs = 0;
  double cpuPorLeituraMs = 0;
  double rodadaMs = 0;
  int amostras = 0;
};

base::Tarefa<void> medirUma(std::string id, std::string pasta, int* feitas, int* validas) {
  auto& r = zerezi::RecursosTarefaLonga::instance();
  auto medida = r.medirLocal(id, pasta);
  const auto a = co_await std::move(medida);
  if (a) {
    r.registrar(id, *a);
    (void)r.sobPressao(id, *a);
    ++*validas;
  }
  ++*feitas;
}

base::Tarefa<void> esperarTodas(const int* feitas) {
  while (*feitas < kTarefas) co_await base::esperar(std::chrono::milliseconds(5));
}

Medida rodada(int rodadas, int execucao) {
  Medida m;
  const std::string pasta = g_get_tmp_dir();
  const double cpu0 = cpuSegundos();
  const auto t0 = Relogio::now();
  for (int k = 0; k < rodadas; ++k) {
    // Fresh ids each round: the 10-s spacing of one task is not what is measured.
    // All 32 run at once, as the monitors of 32 tasks do.
    int feitas = 0;
    for (int i = 0; i < kTarefas; ++i) {
      const std::string id =
          "bench-" + std::to_string(execucao) + "-" + std::to_string(k) + "-" + std::to_string(i);
      base::disparar(medirUma(id, pasta, &feitas, &m.amostras), "bench: amostra");
    }
    base::rodar(esperarTodas(&feitas));
  }
  m.rodadaMs = std::chrono::duration<double, std::milli>(Relogio::now() - t0).count() / rodadas;
  m.cpuPorAmostraMs = (cpuSegundos() - cpu0) * 1000.0 / std::max(1, m.amostras);

  const int leituras = rodadas * kTarefas * 10;
  std::size_t bytes = 0;
  const double cpu1 = cpuSegundos();
  for (int i = 0; i < leituras; ++i)
    bytes += ler("/proc/stat").size() + ler("/proc/stat").size() + ler("/proc/meminfo").size();
  m.cpuPorLeituraMs = (cpuSegundos() - cpu1) * 1000.0 / leituras;
  if (bytes == 0) std::fprintf(stderr, "nada lido\n");
  return m;
}

} // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::atoi(argv[1]) : 5;
  const int execucoes = argc > 2 ? std::atoi(argv[2]) : 3;
  bancada::Figura amostra, leitura, razao, duracao;
  for (int e = 0; e < execucoes; ++e) {
    const Medida m = rodada(rodadas, e);
    std::printf("run %d: %d samples, CPU %.3f ms/sample, direct reading %.4f ms, %.1fx, round of %d %.0f ms\n", e,
                m.amostras, m.cpuPorAmostraMs, m.cpuPorLeituraMs, m.cpuPorAmostraMs / m.cpuPorLeituraMs, kTarefas,
                m.rodadaMs);
    amostra.somar(m.cpuPorAmostraMs);
    leitura.somar(m.cpuPorLeituraMs);
    razao.somar(m.cpuPorAmostraMs / m.cpuPorLeituraMs);
    duracao.somar(m.rodadaMs);
  }
  std::printf("median: CPU %.3f ms/sample, direct reading %.4f ms, ratio %.1fx, round of %d %.0f ms (DISPLAY %s)\n",
              amostra.mediana(), leitura.mediana(), razao.mediana(), kTarefas, duracao.mediana(),
              g_getenv("DISPLAY") ? "set" : "unset");
  return 0;
}
