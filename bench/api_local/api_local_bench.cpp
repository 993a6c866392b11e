// A streamed answer of the stand-in inference server read two ways in the
// same run, alternating: through the local API server, and straight from the
// stand-in. Time to the first byte and the time added per chunk, medians
// over several runs. Goals: the first byte within 10 % of the direct one
// (or 1 ms), and at most 1 ms added per chunk.
//
// Run: build/bench/api_local/api_local_bench [runs, default 10] [words, default 300]
#include <gio/gio.h>
#include <glib.h>
#include <libsoup/soup.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "bench/comum/leitura_em_fluxo.hpp"
#include "ia_local/servidor_local/modelos_api.hpp"
#include "ia_local/servidor_local/servidor_api.hpp"
#include "tests/comum/portas.hpp"
#include "tests/fakes/llama_server_falso.hpp"

namespace {

using namespace zerezi;
const char* kCorpo = R"({"model":"gen","stream":true,"messages":[{"role":"user","content":"oi"}]})";

double mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::atoi(argv[1]) : 10;
  const int palavras = argc > 2 ? std::atoi(argv[2]) : 300;
  gchar* tmp = g_dir_make_tmp("api_local_bench_XXXXXX", nullptr);
  const std::filesystem::path pasta = tmp;
  g_free(tmp);
  const std::string modelo = (pasta / "gen.gguf").string();
  std::ofstream(modelo) << "GGUF";
  std::string resposta;
  for (int i = 0; i < palavras; ++i) resposta += "palavra ";
  fakes::escreverRoteiroDoLlama(modelo, R"({"atraso_token_ms":1,"resposta":")" + resposta + "\"}");
  const int porta = teste::portaTcpLivre();
  const std::string p = std::to_string(porta);
  const std::string exe = fakes::caminhoDoLlamaServer();
  const char* args[] = {exe.c_str(), "--model", modelo.c_str(), "--alias", "gen", "--host", "127.0.0.1",
                        "--port", p.c_str(), nullptr};
  GSubprocessLauncher* l = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDERR_SILENCE);
  g_subprocess_launcher_setenv(l, "LLAMA_API_KEY", "chave-do-motor", TRUE);
  GSubprocess* motor = g_subprocess_launcher_spawnv(l, args, nullptr);
  g_object_unref(l);
  for (int i = 0; i < 500 && !teste::portaAceita(porta); ++i) g_usleep(10000);
  const std::string direto = "http://127.0.0.1:" + p + "/v1";

  auto iniciar = [direto](ModeloApiLocal) -> base::Tarefa<DestinoApiLocal> {
    DestinoApiLocal d;
    d.base = direto;
    d.chave = "chave-do-motor";
    d.fechar = []() -> base::Tarefa<void> { co_return; };
    co_return d;
  };
  auto pool = std::make_shared<ModelosApiLocal>(iniciar, std::vector<ModeloApiLocal>{{"gen"}}, 1, 1);
  ServidorApiLocal servidor([]() -> base::Tarefa<void> { co_return; }, pool);
  base::rodar(servidor.ligar(ConfigServidorApi({}, 0, false)));

  SoupSession* s = soup_session_new();
  soup_session_set_proxy_resolver(s, nullptr);
  std::vector<double> ttfbD, ttfbA, porPedaco;
  int pedacos = 0;
  base::rodar(bancada::lerEmFluxo(s, direto + "/chat/completions", "chave-do-motor", kCorpo)); // warm-up
  for (int i = 0; i < rodadas; ++i) {
    const auto d = base::rodar(bancada::lerEmFluxo(s, direto + "/chat/completions", "chave-do-motor", kCorpo));
    const auto a =
        base::rodar(bancada::lerEmFluxo(s, servidor.baseUrl() + "/chat/completions", servidor.chave(), kCorpo));
    ttfbD.push_back(d.primeiro);
    ttfbA.push_back(a.primeiro);
    pedacos = std::max(1, d.pedacos);
    porPedaco.push_back((a.total - d.total) / pedacos);
  }
  const double md = mediana(ttfbD), ma = mediana(ttfbA), pp = mediana(porPedaco);
  std::printf("direct: first byte %.2f ms; through the local API: first byte %.2f ms (ratio %.3f)\n", md, ma,
              md > 0 ? ma / md : 0.0);
  std::printf("chunks per answer %d; time added per chunk %.4f ms (goal <= 1 ms)\n", pedacos, pp);
  const bool ok = (ma <= md * 1.10 || ma - md <= 1.0) && pp <= 1.0;
  std::printf("%s\n", ok ? "goal met" : "goal missed");
  base::rodar(servidor.desligar());
  g_object_unref(s);
  g_subprocess_send_signal(motor, SIGTERM);
  g_subprocess_wait(motor, nullptr, nullptr);
  g_object_unref(motor);
  std::filesystem::remove_all(pasta);
  return 0;
}
