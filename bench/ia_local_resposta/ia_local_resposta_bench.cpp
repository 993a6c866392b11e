// A streamed answer of the local inference server (the stand-in, one word
// per chunk with a small delay before each) read two ways in the same run:
// through the chat's OpenAI-compatible transport, and by `curl -sN` straight
// to the server. Time to the first word and to the end of the answer, the
// medians over several runs, and the ratio pair by pair. curl's figures
// include starting curl, measured alone beside each pair and taken off for
// the ratio the goal is read on. Goal: the transport adds under 10 % to the
// whole answer.
//
// Run: build/bench/ia_local_resposta/ia_local_resposta_bench [runs, default 10] [delay per word in ms, default 2]
#include <gio/gio.h>
#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "bench/comum/figura.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/transportes/llm_transport.hpp"
#include "tests/comum/portas.hpp"
#include "tests/fakes/llama_server_falso.hpp"

namespace {

using namespace zerezi;
using Relogio = std::chrono::steady_clock;

constexpr int kPalavras = 200;
constexpr const char* kChave = "chave-da-bancada";
constexpr double kMeta = 1.10;

double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Medida {
  double primeira = 0; // ms to the first word
  double total = 0;    // ms to the end of the answer
  int palavras = 0;
  bool ok = false;
};

std::string resposta() {
  std::string r;
  for (int i = 0; i < kPalavras; ++i) r += "palavra" + std::to_string(i) + (i + 1 < kPalavras ? " " : ".");
  return r;
}

// Spins the loop until `pronto`, `limite` at most.
template <typename F>
bool girarAte(F pronto, std::chrono::milliseconds limite) {
  const auto fim = Relogio::now() + limite;
  while (!pronto() && Relogio::now() < fim) {
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return pronto();
}

base::Tarefa<Medida> peloTransporte(ProviderProfile perfil) {
  Medida m;
  OpenAiCompat t("varnoque-zu", "bench");
  const auto t0 = Relogio::now();
  auto fluxo = t.chat(kChave, {OutMessage("user", "Conte até duzentos.")}, "local", ChatOptions{}, perfil);
  while (auto e = co_await fluxo.proximo()) {
    if (e->tipo == "delta" && !e->texto.empty()) {
      if (m.palavras++ == 0) m.primeira = ms(Relogio::now() - t0);
    } else if (e->tipo == "error") {
      std::fprintf(stderr, "transport: %s\n", e->erro.value_or(e->texto).c_str());
      co_return m;
    }
  }
  m.total = ms(Relogio::now() - t0);
  m.ok = m.palavras > 0;
  co_return m;
}

// curl as a child (argument vector, no shell); the key reaches it in a
// header file, not on its command line.
Medida peloCurl(const std::string& url, const std::string& arquivoDoCabecalho, const std::string& corpo) {
  Medida m;
  const std::string dados = "@" + corpo, cabecalho = "@" + arquivoDoCabecalho;
  const char* argv[] = {"curl", "-sN", "-X", "POST", "-H", cabecalho.c_str(), "-H", "Content-Type: application/json",
                        "--data-binary", dados.c_str(), url.c_str(), nullptr};
  const auto t0 = Relogio::now();
  GError* erro = nullptr;
  GSubprocess* p = g_subprocess_newv(argv, G_SUBPROCESS_FLAGS_STDOUT_PIPE, &erro);
  if (!p) {
    std::fprintf(stderr, "curl: %s\n", erro->message);
    g_error_free(erro);
    return m;
  }
  GInputStream* saida = g_subprocess_get_stdout_pipe(p);
  std::string lido;
  std::size_t visto = 0;
  char buf[16384];
  // A blocking read, as curl's own consumer would do: each chunk is looked
  // at as it comes, for the first event that carries a word.
  for (gssize n; (n = g_input_stream_read(saida, buf, sizeof buf, nullptr, nullptr)) > 0;) {
    lido.append(buf, static_cast<std::size_t>(n));
    for (std::size_t fim; (fim = lido.find("\n\n", visto)) != std::string::npos; visto = fim + 2) {
      const std::string evento = lido.substr(visto, fim - visto);
      if (evento.rfind("data: {", 0) != 0) continue;
      const auto j = nlohmann::json::parse(evento.substr(6), nullptr, false);
      if (j.is_discarded()) continue;
      const auto& d = j["choices"][0]["delta"];
      if (d.contains("content") && d["content"].is_string() && !d["content"].get<std::string>().empty()) {
        if (m.palavras++ == 0) m.primeira = ms(Relogio::now() - t0);
      }
    }
  }
  g_subprocess_wait(p, nullptr, nullptr);
  m.total = ms(Relogio::now() - t0);
  m.ok = g_subprocess_get_successful(p) && m.palavras > 0 && lido.find("data: [DONE]") != std::string::npos;
  g_object_unref(p);
  return m;
}

// Starting curl alone, which its figures include and the transport's do not.
double partidaDoCurl() {
  const char* argv[] = {"curl", "-s", "-o", "/dev/null", "file:///dev/null", nullptr};
  const auto t0 = Relogio::now();
  GSubprocess* p = g_subprocess_newv(argv, G_SUBPROCESS_FLAGS_NONE, nullptr);
  if (!p) return 0;
  g_subprocess_wait(p, nullptr, nullptr);
  g_object_unref(p);
  return ms(Relogio::now() - t0);
}

} // namespace

int main(int argc, char** argv) {
  const int vezes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  const int atraso = argc > 2 ? std::max(0, std::atoi(argv[2])) : 2;
  char* r = g_dir_make_tmp("ia-local-resposta-bench-XXXXXX", nullptr);
  const std::string raiz = r;
  g_free(r);
  const std::string modelo = raiz + "/modelo.gguf";
  std::ofstream(modelo) << "GGUF";
  fakes::escreverRoteiroDoLlama(modelo, nlohmann::json{{"resposta", resposta()}, {"atraso_token_ms", atraso}}.dump());

  const int porta = teste::portaTcpLivre();
  const std::string portaTexto = std::to_string(porta);
  const std::string servidor = fakes::caminhoDoLlamaServer();
  const char* args[] = {servidor.c_str(), "--model", modelo.c_str(), "--alias", "local", "--host", "127.0.0.1",
                        "--port", portaTexto.c_str(), "--ctx-size", "4096", "--n-gpu-layers", "0", "--parallel", "1",
                        "--jinja", "--no-webui", nullptr};
  GSubprocessLauncher* l = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE);
  g_subprocess_launcher_setenv(l, "LLAMA_API_KEY", kChave, TRUE);
  const std::string log = raiz + "/servidor.log";
  g_subprocess_launcher_set_stderr_file_path(l, log.c_str());
  GError* erro = nullptr;
  GSubprocess* llama = g_subprocess_launcher_spawnv(l, args, &erro);
  g_object_unref(l);
  if (!llama) {
    std::fprintf(stderr, "the stand-in did not start: %s\n", erro->message);
    return 2;
  }
  auto carregado = [&] {
    gchar* c = nullptr;
    bool sim = g_file_get_contents(log.c_str(), &c, nullptr, nullptr) && std::string(c).find("all slots are idle") !=
                                                                             std::string::npos;
    g_free(c);
    return sim;
  };
  if (!girarAte(carregado, std::chrono::seconds(10))) {
    std::fprintf(stderr, "the stand-in never became ready\n");
    g_subprocess_force_exit(llama);
    return 2;
  }

  // The header with the key and the request body, for curl.
  const std::string cabecalho = raiz + "/cabecalho", corpo = raiz + "/corpo.json";
  std::ofstream(cabecalho) << "Authorization: Bearer " << kChave << "\n";
  ::chmod(cabecalho.c_str(), 0600);
  std::ofstream(corpo) << nlohmann::json{{"model", "local"},
                                         {"stream", true},
                                         {"stream_options", {{"include_usage", true}}},
                                         {"messages", {{{"role", "user"}, {"content", "Conte até duzentos."}}}}}
                              .dump();
  const std::string url = "http://127.0.0.1:" + portaTexto + "/v1/chat/completions";

  ProviderProfile perfil("ia-local");
  perfil.kind = ProviderKind::openai;
  perfil.baseUrl = "http://127.0.0.1:" + portaTexto + "/v1";
  perfil.model = "local";

  bancada::Figura tPrimeira, tTotal, cPrimeira, cTotal, razao, razaoCrua, partida, primeiraAMais;
  int falhas = 0, palavras = 0;
  // The first pair warms both paths and is not counted; then they take turns.
  for (int i = -1; i < vezes; ++i) {
    const Medida t = base::rodar(peloTransporte(perfil));
    const Medida c = peloCurl(url, cabecalho, corpo);
    const double p = partidaDoCurl();
    if (!t.ok || !c.ok) {
      ++falhas;
      continue;
    }
    if (i < 0) continue;
    palavras = t.palavras;
    partida.somar(p);
    tPrimeira.somar(t.primeira);
    tTotal.somar(t.total);
    cPrimeira.somar(c.primeira);
    cTotal.somar(c.total);
    razaoCrua.somar(t.total / c.total);
    // curl's own start-up is no part of reading the stream.
    razao.somar(t.total / std::max(1e-3, c.total - p));
    primeiraAMais.somar(t.primeira - (c.primeira - p));
  }
  g_subprocess_send_signal(llama, SIGTERM);
  g_subprocess_wait(llama, nullptr, nullptr);
  g_object_unref(llama);
  std::error_code e;
  std::filesystem::remove_all(raiz, e);

  if (tTotal.v.empty()) {
    std::fprintf(stderr, "no run completed (failures: %d)\n", falhas);
    return 1;
  }
  const double tp = tPrimeira.mediana(), tt = tTotal.mediana(), cp = cPrimeira.mediana(), ct = cTotal.mediana();
  const double q = razao.mediana();
  std::printf("execuções: %d (falhas: %d), %d palavras, %d ms antes de cada uma\n", vezes, falhas, palavras, atraso);
  std::printf("transporte do chat:  primeira palavra mediana %.2f ms, fim mediana %.2f ms (pior %.2f ms)\n", tp, tt,
              tTotal.pior());
  std::printf("curl -sN:            primeira palavra mediana %.2f ms, fim mediana %.2f ms (pior %.2f ms)\n", cp, ct,
              cTotal.pior());
  std::printf("partida do curl sozinha (incluída acima): mediana %.2f ms\n", partida.mediana());
  std::printf("primeira palavra, transporte − (curl − partida): mediana %+.2f ms\n", primeiraAMais.mediana());
  std::printf("transporte / curl (fim, par a par): %.3f× com a partida do curl\n", razaoCrua.mediana());
  std::printf("transporte / (curl − partida) (fim, par a par): %.3f× (meta < %.2f×, menos de 10 %% a mais)\n", q,
              kMeta);
  return falhas == 0 ? 0 : 1;
}
