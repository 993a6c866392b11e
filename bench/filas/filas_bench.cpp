// The shared-queue poll of a device that is not the executor: 30 shared
// queues of 15 waiting items each on the fake service (on a thread of its
// own), all prepared and active, then poll cycles run one after another.
// Reports the main thread's CPU per cycle, the wall time per cycle and the
// main loop's longest gap while the cycles run.
//
// Run: build/bench/filas/filas_bench [queues] [items per queue] [cycles]
#include <glib.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/familias/filas_do_estado.hpp"
#include "bench/comum/ambiente.hpp"
#include "bench/comum/figura.hpp"
#include "bench/comum/fio_de_servico.hpp"
#include "bench/comum/sonda.hpp"
#include "core/filas/fila_remota.hpp"
#include "data/registros/conversation.hpp"
#include "tests/fakes/filas_compartilhadas_falsas.hpp"

namespace {

using Relogio = std::chrono::steady_clock;
constexpr const char* kConta = "ana@x.com";

double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double cpuDoFioMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

std::string pareamentoDe(int i) {
  char id[64];
  std::snprintf(id, sizeof id, "pair-%032x", i + 1);
  return id;
}

} // namespace

int main(int argc, char** argv) {
  const int quantas = argc > 1 ? std::atoi(argv[1]) : 30;
  const int itens = argc > 2 ? std::atoi(argv[2]) : 15;
  const int ciclos = argc > 3 ? std::atoi(argv[3]) : 20;

  bancada::Ambiente amb("filas-bench");
  auto& estado = *amb.estado;
  auto& store = *amb.store;
  auto& filas = zerezi::filasDoEstado(estado);
  base::rodar(store.setContaLocal(kConta));
  base::rodar(store.setIdAparelho("ap-bench"));

  // Another device executes every queue; this one holds the channels and content keys.
  const std::int64_t expira = g_get_real_time() / 1000000 + 24 * 3600;
  std::vector<zerezi::Conversation> conversas;
  for (int i = 0; i < quantas; ++i) {
    const std::string segredo = "segredo-do-banco-0123456789abcdef-" + std::to_string(i);
    base::rodar(store.salvarCanalDaFila(pareamentoDe(i), segredo, expira));
    base::rodar(store.salvarConteudoDaFila(pareamentoDe(i),
                                           fakes::FilasCompartilhadasFalsas::b64(std::string(32, char('a' + i % 26)))));
    zerezi::Conversation c("c" + std::to_string(i), kConta, "p1", "m1", "Fila " + std::to_string(i), 1000, 1000);
    c.remoteId = "srv-" + std::to_string(i);
    c.syncState = "synced";
    base::rodar(amb.db->upsertConversation(c));
    conversas.push_back(c);
  }

  int leituras = 0;
  bancada::FioDeServico servico([&](const bancada::FioDeServico::Pronto& pronto, const bancada::FioDeServico::Rodar& rodar) {
    fakes::ServicoDeConta fake;
    fakes::FilasCompartilhadasFalsas compartilhadas(fake);
    compartilhadas.empurrarEventos = false;
    fake.responder("POST", "/zu/sessoes", fakes::RespostaDoServico{200, "{}"});
    for (int i = 0; i < quantas; ++i) {
      const std::string conversa = "srv-" + std::to_string(i);
      compartilhadas.pareamentos[pareamentoDe(i)] = {pareamentoDe(i), "segredo-do-banco-0123456789abcdef-" + std::to_string(i),
                                                     conversa, "ap-exec", true, expira};
      fakes::FilasCompartilhadasFalsas::FilaFalsa f;
      f.conversa = conversa;
      f.pareamento = pareamentoDe(i);
      f.executor = "ap-exec";
      compartilhadas.filas[conversa] = std::move(f);
    }
    pronto(fake.endereco());
    rodar();
    for (const auto& p : fake.pedidos()) leituras += p.metodo == "GET" && p.caminho.starts_with("/zu/prompt-queues/");
  });
  amb.entrarNaConta(servico.endereco(), "u1", kConta);

  // Each queue prepared, then filled by this device as any device adds prompts.
  int preparadas = 0;
  for (auto& c : conversas) {
    base::rodar(filas.prepararFilaCompartilhada(c));
    for (int k = 0; k < itens; ++k)
      base::rodar(filas._enfileirarCompartilhada(c, "pedido " + std::to_string(k) + " de " + c.id(), {}));
    auto r = filas.filaCompartilhadaDe(c.id());
    preparadas += r && static_cast<int>(r->itens().size()) == itens;
  }
  const int leiturasAntes = leituras;

  bancada::Figura cpu, parede;
  bancada::MaiorLacuna lacuna;
  for (int i = 0; i < ciclos; ++i) {
    // A cycle polls each queue only as its turn comes; every queue here is active.
    for (auto& c : conversas) filas.estadoFilas.ultimaConsulta[c.id()] = 0;
    const double c0 = cpuDoFioMs();
    const auto t0 = Relogio::now();
    base::rodar(filas._consultarFilasCompartilhadas());
    parede.somar(ms(Relogio::now() - t0));
    cpu.somar(cpuDoFioMs() - c0);
  }
  servico.parar();

  std::printf("shared-queue poll: %d queues of %d items, %d cycles\n", quantas, itens, ciclos);
  std::printf("  prepared and filled:   %d of %d\n", preparadas, quantas);
  std::printf("  queue reads:           %d in the cycles\n", leituras - leiturasAntes);
  std::printf("  main-thread CPU/cycle: median %.2f ms, worst %.2f ms\n", cpu.mediana(), cpu.pior());
  std::printf("  wall time/cycle:       median %.1f ms, worst %.1f ms\n", parede.mediana(), parede.pior());
  std::printf("  longest loop gap:      %.1f ms (goal < 16 ms)\n", lacuna.ms);
  return preparadas == quantas ? 0 : 1;
}
