// A coding turn of 50 tool rounds through the real listener and tool loop:
// each round the fake provider (answering at once) asks for ler_arquivo of a
// small project file. Reports, per round:
//   - the interval between two requests reaching the provider;
//   - the bare HTTP round of the same answer through libsoup, and the read
//     of the same file, measured in the same run;
//   - the application's own time: the interval less those two.
//
// The provider is reached through this machine's host name (when it
// resolves to 127.0.0.1) so that the turn takes the code preset of rounds
// rather than a local model's.
//
// Run: build/bench/turno_de_ferramentas/turno_de_ferramentas_bench [rodadas, default 50]
// (BANCADA_DETALHE=1 prints every round's interval.)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <glib.h>
#include <libsoup/soup.h>

#include "base/tarefa.hpp"
#include "bench/comum/ambiente.hpp"
#include "bench/comum/figura.hpp"
#include "bench/comum/provedor_de_leitura.hpp"
#include "bench/comum/turno_de_leitura.hpp"
#include "tests/fakes/provedor_de_ia.hpp"

namespace {

using namespace zerezi;
using Relogio = std::chrono::steady_clock;

double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// One POST to the fake and its whole streamed body, on this thread's loop.
double rodadaHttpCrua(SoupSession* sessao, const std::string& url) {
  SoupMessage* msg = soup_message_new("POST", url.c_str());
  const std::string corpo = R"({"model":"m1","stream":true,"messages":[{"role":"user","content":"oi"}]})";
  GBytes* b = g_bytes_new(corpo.data(), corpo.size());
  soup_message_set_request_body_from_bytes(msg, "application/json", b);
  g_bytes_unref(b);
  struct Estado {
    bool feito = false;
  } estado;
  const auto inicio = Relogio::now();
  soup_session_send_and_read_async(
      sessao, msg, G_PRIORITY_DEFAULT, nullptr,
      [](GObject* fonte, GAsyncResult* r, gpointer dados) {
        GError* erro = nullptr;
        GBytes* lido = soup_session_send_and_read_finish(SOUP_SESSION(fonte), r, &erro);
        if (lido) g_bytes_unref(lido);
        if (erro) g_error_free(erro);
        static_cast<Estado*>(dados)->feito = true;
      },
      &estado);
  while (!estado.feito) g_main_context_iteration(nullptr, TRUE);
  const double t = ms(Relogio::now() - inicio);
  g_object_unref(msg);
  return t;
}

double leituraCrua(const std::string& caminho) {
  const auto inicio = Relogio::now();
  std::ifstream in(caminho, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  volatile std::size_t n = s.str().size();
  (void)n;
  return ms(Relogio::now() - inicio);
}

} // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::atoi(argv[1]) : 50;
  bancada::Ambiente amb("turno-ferramentas-bench");
  fakes::ProvedorDeIa provedor;
  // The loopback reached by this machine's name, not read as a local model's
  // address, whose preset would stop the loop after 8 rounds.
  const std::string endereco = bancada::enderecoPeloNome(provedor.endereco());
  std::printf("provedor em %s\n", endereco.c_str());
  amb.usarProvedor(endereco + "/v1");
  base::rodar(amb.store->writeKey("p1", "k-p1"));

  // A small project: one 40-line file to read each round.
  const std::string pasta = bancada::abrirProjetoDeLeitura(amb);

  std::vector<Relogio::time_point> chegadas;
  int atendidas = 0;
  provedor.responder("POST", "/v1/chat/completions", [&](const fakes::PedidoAoProvedor&) {
    chegadas.push_back(Relogio::now());
    const int i = atendidas++;
    return fakes::RoteiroDaResposta::emPedacos(
        {i < rodadas ? bancada::rodadaDeLeitura(i) : bancada::respostaFinalDaLeitura()});
  });
  provedor.responder("POST", "/cru/chat/completions",
                     fakes::RoteiroDaResposta::emPedacos({bancada::rodadaDeLeitura(0)}));

  const double total = bancada::escutarTurnoDeLeitura(amb, bancada::novoTurnoDeLeitura(amb));

  SoupSession* sessao = soup_session_new();
  bancada::Figura intervalo, http, leitura, propria;
  for (std::size_t i = 1; i < chegadas.size(); ++i) {
    const double entre = ms(chegadas[i] - chegadas[i - 1]);
    const double h = rodadaHttpCrua(sessao, provedor.endereco() + "/cru/chat/completions");
    const double l = leituraCrua(pasta + "/src/modulo.txt");
    if (g_getenv("BANCADA_DETALHE")) std::printf("rodada %zu: %.3f ms\n", i, entre);
    intervalo.somar(entre);
    http.somar(h);
    leitura.somar(l);
    propria.somar(std::max(0.0, entre - h - l));
  }
  g_object_unref(sessao);

  std::printf("rodadas de ferramenta: %zu (pedidos ao provedor: %zu), turno inteiro %.1f ms\n",
              chegadas.empty() ? 0 : chegadas.size() - 1, chegadas.size(), total);
  std::printf("intervalo entre pedidos: mediana %.3f ms, pior %.3f ms\n", intervalo.mediana(), intervalo.pior());
  std::printf("rodada HTTP crua:        mediana %.3f ms, pior %.3f ms\n", http.mediana(), http.pior());
  std::printf("leitura do arquivo:      mediana %.3f ms, pior %.3f ms\n", leitura.mediana(), leitura.pior());
  std::printf("tempo próprio do app:    mediana %.3f ms, pior %.3f ms\n", propria.mediana(), propria.pior());
  return static_cast<int>(chegadas.size()) == rodadas + 1 ? 0 : 1;
}
