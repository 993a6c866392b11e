// The first sync of a large account: the fake account serves 5,000
// conversations with 200,000 messages on loopback from a thread of its own,
// and the application state pulls them all into a fresh profile. Reports the
// total time, the requests made, the peak memory and the longest block of the
// main loop (a 1 ms timeout measuring the gap between its own runs).
//
// Run: build/bench/sincronia/sincronia_bench [conversations] [messages per conversation]
#include <glib.h>
#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/estado/app_state.hpp"
#include "base/tarefa.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"
#include "tests/data/preferencias/apoio.hpp"
#include "bench/comum/fio_de_servico.hpp"
#include "tests/fakes/conta_falsa.hpp"

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

namespace {

long kbDe(const std::string& chave) {
  std::ifstream in("/proc/self/status");
  std::string linha;
  while (std::getline(in, linha)) {
    if (linha.rfind(chave, 0) == 0) return std::stol(linha.substr(chave.size()));
  }
  return -1;
}

// The fake account on its own thread and main context, so its work never
// shows up as a block of the application's loop.
class ContaNoFio {
public:
  ContaNoFio(int conversas, int mensagensPorConversa)
      : fio_([this, conversas, mensagensPorConversa](const bancada::FioDeServico::Pronto& pronto,
                                                    const bancada::FioDeServico::Rodar& rodar) {
          fakes::ServicoDeConta servico;
          fakes::ContaFalsa conta(servico);
          const std::string texto(180, 'x');
          for (int i = 0; i < conversas; ++i) {
            fakes::ConversaFalsa c;
            c.id = "srv-" + std::to_string(i);
            c.title = "Conversa " + std::to_string(i);
            c.createdAt = 1'600'000'000 + i;
            c.updatedAt = 1'700'000'000 + i;
            c.revision = 3;
            for (int m = 0; m < mensagensPorConversa; ++m) {
              c.mensagens.push_back({"m" + std::to_string(m), m % 2 ? "assistant" : "user",
                                     "mensagem " + std::to_string(m) + " " + texto, c.createdAt + m});
            }
            conta.guardar(std::move(c));
          }
          pronto(servico.endereco());
          rodar();
          pedidos_ = servico.pedidos().size();
          listas_ = conta.pedidosA("GET /zu/conversations");
          baixadas_ = conta.pedidosA("GET /zu/conversations/{id}");
        }) {}

  // Stops the server and waits for its thread; the counts are final then.
  void parar() { fio_.parar(); }

  const std::string& endereco() const { return fio_.endereco(); }
  std::size_t pedidos_ = 0;
  int listas_ = 0;
  int baixadas_ = 0;

private:
  bancada::FioDeServico fio_;
};

// Context switches of the main thread: voluntary ones are waits (a lock, a
// blocking call), involuntary ones are preemptions.
std::pair<long, long> trocasDoFio() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return {u.ru_nvcsw, u.ru_nivcsw};
}

double cpuDoFioMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The longest gap between runs of a 1 ms timeout on the default loop. The
// main thread's own CPU time over a gap tells a real block (the loop busy)
// from a stall (the thread not scheduled on a loaded machine).
struct Vigia {
  struct Lacuna {
    double ms, cpuMs;
    long esperas, preempcoes;
    int pagina, escritas;
  };
  Relogio::time_point ultima = Relogio::now();
  double cpuUltima = 0;
  std::pair<long, long> trocasUltimas{};
  double maiorMs = 0;
  double maiorBloqueioMs = 0; // CPU time of the main thread within one gap
  std::map<int, int> faixas;  // gap in whole ms (from 16 up) → how many
  std::vector<Lacuna> grandes;
  const zerezi::AppState* estado = nullptr;
  guint fonte = 0;

  void comecar(const zerezi::AppState& e) {
    estado = &e;
    ultima = Relogio::now();
    cpuUltima = cpuDoFioMs();
    trocasUltimas = trocasDoFio();
    fonte = g_timeout_add(1, [](gpointer d) -> gboolean {
      auto* v = static_cast<Vigia*>(d);
      const auto agora = Relogio::now();
      const double cpu = cpuDoFioMs();
      const double ms = std::chrono::duration<double, std::milli>(agora - v->ultima).count();
      const double cpuMs = cpu - v->cpuUltima;
      const auto trocas = trocasDoFio();
      const long esperas = trocas.first - v->trocasUltimas.first;
      const long preempcoes = trocas.second - v->trocasUltimas.second;
      v->trocasUltimas = trocas;
      v->ultima = agora;
      v->cpuUltima = cpu;
      if (ms > v->maiorMs) v->maiorMs = ms;
      if (cpuMs > v->maiorBloqueioMs) v->maiorBloqueioMs = cpuMs;
      if (ms >= 16) {
        ++v->faixas[ms >= 100 ? 100 : static_cast<int>(ms) / 8 * 8];
        v->grandes.push_back({ms, cpuMs, esperas, preempcoes, v->estado->paginasConferidas, v->estado->conversasBaixadas});
      }
      return G_SOURCE_CONTINUE;
    }, this);
  }
  void parar() { g_source_remove(fonte); }
};

} // namespace

int main(int argc, char** argv) {
  const int conversas = argc > 1 ? std::atoi(argv[1]) : 5000;
  const int porConversa = argc > 2 ? std::atoi(argv[2]) : 40;

  char* r = g_dir_make_tmp("sincronia-bench-XXXXXX", nullptr);
  const std::string raiz = r;
  g_free(r);
  g_setenv("XDG_DATA_HOME", raiz.c_str(), TRUE);
  const std::string pasta = raiz + "/zu.varnoque.varnoque_zu";
  fs::create_directories(pasta);

  ContaNoFio servidor(conversas, porConversa);
  const long rssAntes = kbDe("VmRSS:");

  int escritas = 0;
  double segundos = 0;
  Vigia vigia;
  {
    auto cofre = std::make_shared<teste::CofreNaMemoria::Estado>();
    zerezi::Store store(std::make_unique<teste::CofreNaMemoria>(cofre));
    base::rodar(store.init(pasta + "/configuracoes.json"));
    zerezi::Db db;
    {
      zerezi::AppState estado(store, db);
      zerezi::ProviderProfile p("conta-zerezi");
      p.name = "Zerezi";
      p.baseUrl = servidor.endereco();
      p.ziVidu = true;
      estado.providers.push_back(p);
      base::rodar(store.writeKey(p.id(), "chave-bench"));

      vigia.comecar(estado);
      const auto t0 = Relogio::now();
      escritas = base::rodar(estado.sincronizar(zerezi::paginasParaSincronizarConta(conversas)));
      segundos = std::chrono::duration<double>(Relogio::now() - t0).count();
      vigia.parar();
      if (estado.erroDeSync) std::fprintf(stderr, "sync notice: %s\n", estado.erroDeSync->c_str());
    }
    base::rodar(db.fechar());
    base::rodar(store.persistido());
  }
  servidor.parar();
  const long hwm = kbDe("VmHWM:");
  std::error_code ec;
  fs::remove_all(raiz, ec);

  std::printf("first sync: %d conversations x %d messages\n", conversas, porConversa);
  std::printf("  written:        %d\n", escritas);
  std::printf("  total time:     %.2f s (%.0f conversations/s)\n", segundos, escritas / segundos);
  std::printf("  requests:       %zu (%d list pages, %d conversations)\n", servidor.pedidos_, servidor.listas_,
              servidor.baixadas_);
  std::printf("  peak memory:    VmHWM %ld kB (the fake's data alone: about %ld kB of RSS before the sync)\n", hwm,
              rssAntes);
  std::printf("  longest gap:    %.1f ms of the 1 ms timeout (budget 16 ms)\n", vigia.maiorMs);
  std::printf("  longest block:  %.1f ms of main-thread CPU within one gap\n", vigia.maiorBloqueioMs);
  for (auto [faixa, n] : vigia.faixas) {
    if (faixa >= 100) {
      std::printf("    gaps >= 100 ms: %d\n", n);
    } else {
      std::printf("    gaps %d-%d ms: %d\n", faixa, faixa + 7, n);
    }
  }
  for (const auto& g : vigia.grandes) {
    std::printf("    gap %.1f ms, main thread busy %.1f ms, %ld waits, %ld preemptions, at page %d after %d written\n",
                g.ms, g.cpuMs, g.esperas, g.preempcoes, g.pagina, g.escritas);
  }
  return escritas == conversas ? 0 : 1;
}
