// As many background command tasks as this computer's local limit allows
// (8 at most), each printing about 1 MB a second for a while, watched by the
// task registry as the application does. Reports per run:
//   - the longest gap of the main loop meanwhile (one frame is 16 ms);
//   - the process's CPU time per task and second of run;
//   - the RSS at the end, which the output caps bound.
//
// Run: build/bench/tarefas/tarefas_bench [seconds, default 30] [runs, default 3]
#include <sys/resource.h>

#include <vector>
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "base/tarefa.hpp"
#include "bench/comum/figura.hpp"
#include "bench/comum/sonda.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/tarefas/tarefas.hpp"
#include "data/preferencias/store.hpp"

namespace {

using Relogio = std::chrono::steady_clock;

double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double cpuSegundos() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long rssKb() {
  std::ifstream in("/proc/self/status");
  std::string l;
  while (std::getline(in, l))
    if (l.rfind("VmRSS:", 0) == 0) return std::stol(l.substr(6));
  return -1;
}

struct Medida {
  double lacuna = 0;
  double cpuPorTarefa = 0;
  int tarefas = 0;
};

Medida rodada(int segundos) {
  using namespace zerezi;
  auto& registro = Tarefas::instance();
  const int n = static_cast<int>(std::min<std::int64_t>(
      8, Store::instance().limitesParaHardware(Store::instance().hardware()).processosLocais));
  // About 1 MB a second: 1 KB lines, 1,000 a second.
  const std::string comando = "end=$(( $(date +%s) + " + std::to_string(segundos) +
                              " )); l=$(head -c 1023 /dev/zero | tr '\\0' x); while [ $(date +%s) -lt $end ]; do "
                              "i=0; while [ $i -lt 100 ]; do echo \"$l\"; i=$((i+1)); done; sleep 0.1; done";
  Relogio::time_point ultima = Relogio::now();
  double maior = 0;
  bancada::Sonda sonda([&] {
    const auto agora = Relogio::now();
    maior = std::max(maior, ms(agora - ultima));
    ultima = agora;
    return true;
  });
  const double cpu0 = cpuSegundos();
  const auto inicio = Relogio::now();
  std::vector<std::string> ids;
  for (int i = 0; i < n; ++i)
    ids.push_back(base::rodar(registro.iniciar(comando, "", "bench " + std::to_string(i), {.porIA = false})).id);
  base::rodar([](std::vector<std::string> ids) -> base::Tarefa<void> {
    while (true) {
      bool algum = false;
      for (const auto& id : ids)
        if (const Tarefa* t = Tarefas::instance().porId(id); t && t->ativa()) algum = true;
      if (!algum) co_return;
      co_await base::esperar(std::chrono::milliseconds(50));
    }
  }(ids));
  const double duracao = std::chrono::duration<double>(Relogio::now() - inicio).count();
  return {maior, (cpuSegundos() - cpu0) / n / std::max(1.0, duracao), n};
}

} // namespace

int main(int argc, char** argv) {
  const int segundos = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  const int rodadas = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  gchar* pasta = g_dir_make_tmp("tarefas-bench-XXXXXX", nullptr);
  g_setenv("HOME", pasta, TRUE);
  base::rodar(zerezi::Store::instance().init(std::string(pasta) + "/configuracoes.json"));
  base::rodar(zerezi::Store::instance().setMaxProcessosLocaisTarefaLonga(8));
  zerezi::Tarefas::instance().definirRaizParaTestes(pasta);
  g_free(pasta);
  zerezi::Permissoes::instance().carregar();
  base::rodar(zerezi::Permissoes::instance().definir(zerezi::Capacidade::terminalLocal, zerezi::Permissao::permitir));
  bancada::Figura lacuna, cpu;
  int n = 0;
  for (int i = 0; i < rodadas; ++i) {
    const Medida m = rodada(segundos);
    n = m.tarefas;
    lacuna.somar(m.lacuna);
    cpu.somar(m.cpuPorTarefa * 100);
    std::printf("run %d: %d tasks, longest main-loop gap %.1f ms, CPU %.2f %% per task\n", i + 1, m.tarefas, m.lacuna,
                m.cpuPorTarefa * 100);
  }
  std::printf("%d tasks x ~1 MB/s for %d s, median of %d (worst)\n", n, segundos, rodadas);
  std::printf("longest main-loop gap %.1f ms (%.1f) (goal < 16 ms)\n", lacuna.mediana(), lacuna.pior());
  std::printf("application CPU per task %.2f %% of one core (%.2f)\n", cpu.mediana(), cpu.pior());
  std::printf("RSS at the end %.1f MB\n", rssKb() / 1024.0);
  return 0;
}
