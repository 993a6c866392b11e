// The test-output summaries over 20 MB of runner output: how long the
// summary takes, how long the whole text a validation gives the model takes
// (the cut for the model included), and the peak memory each adds over the
// input already in memory. Every run forks, so each peak is its own.
//
// Run: build/bench/resumo_de_testes/resumo_de_testes_bench [MB, default 20] [runs, default 5]
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/comum/figura.hpp"
#include "core/governanca/conclusao/resumo_de_testes.hpp"

namespace {

using Relogio = std::chrono::steady_clock;
using zerezi::resumo_de_testes::resumirSaidaDeTestes;
using zerezi::resumo_de_testes::saidaComResumoDeTestes;

double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// kB of "VmRSS" or "VmHWM" of this process.
long kbDe(const char* chave) {
  std::ifstream f("/proc/self/status");
  std::string linha;
  while (std::getline(f, linha))
    if (linha.rfind(chave, 0) == 0) return std::atol(linha.c_str() + std::string(chave).size() + 1);
  return 0;
}

// Suites of ten tests, one failing with its stack, until `bytes`.
std::string saidaDoJest(std::size_t bytes) {
  std::string s = "$ npx jest\n";
  for (int n = 0; s.size() < bytes; ++n) {
    const std::string arq = "src/modulo" + std::to_string(n) + ".test.js";
    s += " FAIL  " + arq + "\n  modulo " + std::to_string(n) + "\n";
    for (int i = 0; i < 9; ++i) s += "    ✓ caso " + std::to_string(i) + " (2 ms)\n";
    s += "    ✕ caso que falha (3 ms)\n\n  ● modulo " + std::to_string(n) + " › caso que falha\n\n";
    s += "    expect(received).toBe(expected) // Object.is equality\n\n    Expected: 4\n    Received: 5\n\n";
    s += "      at Object.toBe (node_modules/expect/build/index.js:315:13)\n";
    s += "      at Object.<anonymous> (/home/ana/calc/" + arq + ":10:26)\n\n";
  }
  return s + "Tests:       1 failed, 9 passed, 10 total\n";
}

// A compiler's log: nothing any runner prints.
std::string logDeBuild(std::size_t bytes) {
  std::string s = "$ ninja\n";
  for (int n = 0; s.size() < bytes; ++n)
    s += "[" + std::to_string(n) + "/90000] Building CXX object src/CMakeFiles/app.dir/parte" + std::to_string(n) +
         ".cpp.o\n";
  return s;
}

struct Medida {
  double ms = 0;
  long picoKb = 0;
};

// In a child: the input is built, then `trabalho` runs once; time and the
// peak it added come back through a pipe.
template <typename F>
Medida medirNumFilho(std::size_t bytes, bool jest, F trabalho) {
  int tubo[2];
  if (pipe(tubo) != 0) std::exit(1);
  const pid_t pid = fork();
  if (pid == 0) {
    close(tubo[0]);
    const std::string saida = jest ? saidaDoJest(bytes) : logDeBuild(bytes);
    const long antes = kbDe("VmRSS:");
    const auto t0 = Relogio::now();
    const std::size_t n = trabalho(saida);
    Medida m{ms(Relogio::now() - t0), kbDe("VmHWM:") - antes};
    if (n == 0) m.ms = -1;
    if (write(tubo[1], &m, sizeof m) != sizeof m) _exit(1);
    _exit(0);
  }
  close(tubo[1]);
  Medida m;
  if (read(tubo[0], &m, sizeof m) != sizeof m) std::exit(1);
  close(tubo[0]);
  waitpid(pid, nullptr, 0);
  return m;
}

} // namespace

int main(int argc, char** argv) {
  const std::size_t mb = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const int rodadas = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const std::size_t bytes = mb * 1024 * 1024;
  struct Caso {
    const char* nome;
    bool jest;
    bool completa;
  };
  const Caso casos[] = {
      {"jest, summary alone", true, false},
      {"jest, whole validation text", true, true},
      {"build log (no runner), summary alone", false, false},
      {"build log (no runner), whole validation text", false, true},
  };
  std::printf("%zu MB of output, median of %d runs (worst in brackets)\n", mb, rodadas);
  for (const auto& c : casos) {
    bancada::Figura tempo, pico;
    for (int r = 0; r < rodadas; ++r) {
      const Medida m = medirNumFilho(bytes, c.jest, [&](const std::string& s) -> std::size_t {
        if (c.completa) return saidaComResumoDeTestes({s}, "/home/ana/calc").size();
        const auto resumo = resumirSaidaDeTestes(s);
        return resumo ? resumo->bloco().size() : 1;
      });
      tempo.somar(m.ms);
      pico.somar(static_cast<double>(m.picoKb) / 1024.0);
    }
    std::printf("%-46s %9.1f ms (%9.1f)   peak +%6.1f MB (%6.1f)\n", c.nome, tempo.mediana(), tempo.pior(),
                pico.mediana(), pico.pior());
  }
  return 0;
}
