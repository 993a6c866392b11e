// A streamed answer of the stand-in inference server read two ways in the
// same run, alternating: over the sealed bridge (phone → computer → engine,
// TCP on this machine), and straight from the stand-in. Total time of the
// answer and sealed lines per answer, medians over several runs. Goal: the
// bridge within 1.3 times the engine's own stream.
//
// Run: build/bench/ponte_lan/ponte_lan_bench [runs, default 10] [words, default 300]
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
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "bench/comum/leitura_em_fluxo.hpp"
#include "ia_local/ponte/ponte_celular.hpp"
#include "ia_local/ponte/ponte_pc.hpp"
#include "ia_local/ponte/ponte_protocolo.hpp"
#include "tests/comum/portas.hpp"
#include "tests/fakes/llama_server_falso.hpp"

namespace {

using namespace zerezi;
using Relogio = std::chrono::steady_clock;

double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

const char* kCorpo = R"({"model":"gen","stream":true,"messages":[{"role":"user","content":"oi"}]})";

// The phone's secret store, in memory.
class CofreDaBancada : public CofreDoSistema {
public:
  base::Tarefa<std::optional<std::string>> ler(std::string nome) override {
    auto it = itens.find(nome);
    if (it == itens.end()) co_return std::nullopt;
    co_return it->second;
  }
  base::Tarefa<void> gravar(std::string nome, std::string valor) override {
    itens[nome] = std::move(valor);
    co_return;
  }
  base::Tarefa<void> apagar(std::string nome) override {
    itens.erase(nome);
    co_return;
  }
  std::map<std::string, std::string> itens;
};

struct PelaPonte {
  double total = 0;
  int linhas = 0;
};

base::Tarefa<PelaPonte> pelaPonte(ConexaoComPc& conexao) {
  const auto t0 = Relogio::now();
  auto fluxo = conexao.chat(JsonDaPonte::parse(kCorpo));
  PelaPonte r;
  while (auto m = co_await fluxo.proximo()) {
    ++r.linhas;
    const std::string op = m->value("op", "");
    if (op == "fim" || op == "erro") break;
  }
  r.total = ms(Relogio::now() - t0);
  co_return r;
}

double mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::atoi(argv[1]) : 10;
  const int palavras = argc > 2 ? std::atoi(argv[2]) : 300;
  gchar* tmp = g_dir_make_tmp("ponte_lan_bench_XXXXXX", nullptr);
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
  const std::string base = "http://127.0.0.1:" + p + "/v1";

  // The computer, serving the stand-in on a free port of this machine.
  PonteDoPc pc([](bool) -> base::Tarefa<void> { co_return; },
               []() -> base::Tarefa<JsonDaPonte> { co_return JsonDaPonte::object(); },
               [base] { return MotorParaPonte{"ligado", base, "chave-do-motor", "gen"}; });
  OpcoesDaPonte opcoes;
  opcoes.portaTcp = teste::portaTcpLivre();
  opcoes.portaDescoberta = 0;
  pc.definirOpcoes(opcoes);
  base::rodar(pc.carregar((pasta / "pc").string()));
  base::rodar(pc.definirUsarNoCelular(true, true));
  base::rodar(pc.aplicado());
  if (!pc.portaEmUso()) {
    std::fprintf(stderr, "the bridge did not listen\n");
    return 1;
  }
  // The phone reaches it by this machine's loopback address only.
  auto convite = base::rodar(pc.novoConvite());
  convite.e.clear();
  PonteDoCelular celular(std::make_unique<CofreDaBancada>(), {"127.0.0.1:" + std::to_string(*pc.portaEmUso())});
  base::rodar(celular.carregar());
  const PcPareado par = base::rodar(celular.parear(convite.paraQr()));
  auto conexao = base::rodar(celular.conectar(par.pc));
  if (!conexao) {
    std::fprintf(stderr, "no connection over the bridge\n");
    return 1;
  }

  SoupSession* s = soup_session_new();
  soup_session_set_proxy_resolver(s, nullptr);
  std::vector<double> totalD, totalP;
  int linhas = 0;
  base::rodar(bancada::lerEmFluxo(s, base + "/chat/completions", "chave-do-motor", kCorpo)); // warm-up
  base::rodar(pelaPonte(*conexao));
  for (int i = 0; i < rodadas; ++i) {
    const auto d = base::rodar(bancada::lerEmFluxo(s, base + "/chat/completions", "chave-do-motor", kCorpo));
    totalD.push_back(d.total);
    const PelaPonte r = base::rodar(pelaPonte(*conexao));
    totalP.push_back(r.total);
    linhas = r.linhas;
  }
  const double md = mediana(totalD), mp = mediana(totalP);
  std::printf("engine's own stream: %.2f ms; over the sealed bridge: %.2f ms (ratio %.3f, goal <= 1.3)\n", md, mp,
              md > 0 ? mp / md : 0.0);
  std::printf("sealed lines per answer: %d\n", linhas);
  std::printf("%s\n", md > 0 && mp / md <= 1.3 ? "goal met" : "goal missed");
  base::rodar(conexao->fechar());
  base::rodar(pc.encerrar());
  g_object_unref(s);
  g_subprocess_send_signal(motor, SIGTERM);
  g_subprocess_wait(motor, nullptr, nullptr);
  g_object_unref(motor);
  std::filesystem::remove_all(pasta);
  return 0;
}
