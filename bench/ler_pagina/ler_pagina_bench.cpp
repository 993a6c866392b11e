// ler_pagina's reader against a 1 MB HTML page served by a loopback server
// that a fake resolver names as a public site (admitted by the fence's test
// seam). Reports, over the runs:
//   - the whole read (resolution, fenced connection, head, body, text);
//   - the bare fetch of the same page through libsoup, in the same run;
//   - the text step alone on the same bytes;
//   - the longest stall of the main loop during the reads, and during the
//     bare fetches (the page server writes on that same loop);
//   - the peak resident memory the reads added (VmHWM, reset before them).
//
// Run: build/bench/ler_pagina/ler_pagina_bench [runs, default 30]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <string>

#include <gio/gio.h>
#include <glib.h>
#include <libsoup/soup.h>

#include "base/tarefa.hpp"
#include "bench/comum/figura.hpp"
#include "bench/comum/sonda.hpp"
#include "core/ferramentas/navegacao/pagina_cerca.hpp"
#include "core/ferramentas/navegacao/pagina_leitura.hpp"
#include "rede/transporte_http.hpp"
#include "tests/fakes/cerca_aberta.hpp"
#include "tests/fakes/resolvedor_falso.hpp"

namespace {

using Relogio = std::chrono::steady_clock;
double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// About 1 MB of ordinary markup: text with entities, links, lists, and some
// script and style to drop.
std::string paginaDeUmMega() {
  std::string h = "<!doctype html><html><head><title>Bancada</title><style>body{margin:0}p{color:#333}</style>"
                  "<script>window.dados = {a: 1, b: '<p>nada</p>'};</script></head><body>";
  for (int i = 0; h.size() < 1024 * 1024; ++i) {
    h += "<h2>Seção " + std::to_string(i) + "</h2><p>Texto com acentuação, &amp; entidades &lt;como&gt; estas, e um "
         "<a href=\"/p/" + std::to_string(i) + "\">link qualquer</a> no meio.</p>\n<ul><li>item um</li>"
         "<li>item dois</li></ul><!-- comentário " + std::to_string(i) + " -->\n";
    if (i % 50 == 0) h += "<script>var x" + std::to_string(i) + " = Math.random();</script>";
  }
  return h + "</body></html>";
}

long picoKb() {
  std::ifstream s("/proc/self/status");
  std::string linha;
  while (std::getline(s, linha))
    if (linha.rfind("VmHWM:", 0) == 0) return std::strtol(linha.c_str() + 6, nullptr, 10);
  return -1;
}

long atualKb() {
  std::ifstream s("/proc/self/status");
  std::string linha;
  while (std::getline(s, linha))
    if (linha.rfind("VmRSS:", 0) == 0) return std::strtol(linha.c_str() + 6, nullptr, 10);
  return -1;
}

void zerarPico() {
  std::ofstream c("/proc/self/clear_refs");
  c << "5";
}

void servir(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer d) {
  const auto* pagina = static_cast<const std::string*>(d);
  soup_server_message_set_status(msg, 200, nullptr);
  soup_server_message_set_response(msg, "text/html; charset=utf-8", SOUP_MEMORY_STATIC, pagina->data(),
                                   pagina->size());
}

} // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::atoi(argv[1]) : 30;
  const std::string pagina = paginaDeUmMega();

  SoupServer* servidor = soup_server_new(nullptr, nullptr);
  soup_server_add_handler(servidor, nullptr, servir, const_cast<std::string*>(&pagina), nullptr);
  soup_server_listen_local(servidor, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr);
  GSList* uris = soup_server_get_uris(servidor);
  const int porta = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));

  fakes::ResolvedorFalso nomes;
  nomes.nome("bancada.teste", {"127.0.0.1"});
  fakes::CercaAberta aberta("127.0.0.1:" + std::to_string(porta));
  const std::string url = "http://bancada.teste:" + std::to_string(porta) + "/pagina";
  const std::string crua = "http://127.0.0.1:" + std::to_string(porta) + "/pagina";

  // One read first, so that first-use costs stay out of the figures.
  auto primeira = base::rodar(zerezi::ferramentas::_lerPagina(url));
  if (!primeira) {
    std::fprintf(stderr, "a leitura falhou\n");
    return 1;
  }

  bancada::Figura leitura, fetch, texto;
  double maiorParada = 0;
  auto ultima = Relogio::now();
  bancada::Sonda sonda([&] {
    const auto agora = Relogio::now();
    maiorParada = std::max(maiorParada, ms(agora - ultima));
    ultima = agora;
    return true;
  });
  const long antes = atualKb();
  zerarPico();
  for (int i = 0; i < rodadas; ++i) {
    const auto t0 = Relogio::now();
    auto r = base::rodar(zerezi::ferramentas::_lerPagina(url));
    leitura.somar(ms(Relogio::now() - t0));
    if (!r) return 1;
  }
  const long pico = picoKb();
  const double paradaDaLeitura = maiorParada;
  maiorParada = 0;
  ultima = Relogio::now();

  // The bare fetch: the tree's one HTTP send step, no fence, no text.
  for (int i = 0; i < rodadas; ++i) {
    const auto t0 = Relogio::now();
    auto r = base::rodar(zerezi::transporte::pedirTexto("GET", crua, {}));
    fetch.somar(ms(Relogio::now() - t0));
    if (r.corpo.size() != pagina.size()) return 1;
  }
  sonda.fn = [] { return false; };

  for (int i = 0; i < rodadas; ++i) {
    const auto t0 = Relogio::now();
    const std::string s = zerezi::ferramentas::_texto(pagina);
    texto.somar(ms(Relogio::now() - t0));
  }

  std::printf("ler_pagina de %zu bytes em loopback, %d leituras (texto de %zu bytes)\n", pagina.size(), rodadas,
              primeira->size());
  std::printf("  leitura inteira      mediana %7.2f ms   pior %7.2f ms\n", leitura.mediana(), leitura.pior());
  std::printf("  busca crua (libsoup) mediana %7.2f ms   pior %7.2f ms\n", fetch.mediana(), fetch.pior());
  std::printf("  só o texto           mediana %7.2f ms   pior %7.2f ms\n", texto.mediana(), texto.pior());
  std::printf("  maior parada do laço principal durante as leituras %.2f ms, durante a busca crua %.2f ms\n",
              paradaDaLeitura, maiorParada);
  std::printf("  memória: residente antes %ld kB, pico durante as leituras %ld kB (+%ld kB)\n", antes, pico,
              pico - antes);
  soup_server_disconnect(servidor);
  g_object_unref(servidor);
  return 0;
}
