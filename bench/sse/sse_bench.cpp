// Reads 1 MB of streamed answer from the fake provider on loopback through
// OpenAiCompat::chat and reports bytes per second, the ratio to a plain read
// of the same stream, the peak memory, and whether the time per chunk grows
// with the answer (first against last quarter). Two answers: text deltas,
// and one file-writing tool call whose arguments arrive in small pieces.
//
// Run: build/bench/sse/sse_bench [megabytes, default 1]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/transportes/llm_transport.hpp"
#include "rede/transporte_http.hpp"
#include "tests/fakes/provedor_de_ia.hpp"

namespace {

using namespace zerezi;
using Relogio = std::chrono::steady_clock;
using ojson = nlohmann::ordered_json;

std::size_t kTamanho = 1 << 20; // bytes of answer; the first argument gives megabytes
constexpr std::size_t kPedacoDoServidor = 4096;
constexpr int kRodadas = 5;
// The time per event must hold as the answer grows: last quarter against first.
constexpr double kCrescimentoAceito = 1.3;

double segundosDesde(Relogio::time_point t) { return std::chrono::duration<double>(Relogio::now() - t).count(); }

std::string linhaSse(const ojson& chunk) { return "data: " + chunk.dump() + "\n\n"; }

// About 1 MB of text deltas of ~48 bytes each, with multi-byte characters.
std::string corpoDeTexto() {
  std::string corpo;
  const std::string pedaco = "Olá, ação — 日本語 😀 texto de teste ";
  for (int i = 0; corpo.size() < kTamanho; ++i) {
    corpo += linhaSse({{"choices", {{{"index", 0}, {"delta", {{"content", pedaco + std::to_string(i)}}}}}}});
  }
  corpo += linhaSse({{"choices", {{{"index", 0}, {"delta", ojson::object()}, {"finish_reason", "stop"}}}},
                     {"usage", {{"prompt_tokens", 10}, {"completion_tokens", 20000}}}});
  return corpo + "data: [DONE]\n\n";
}

// About 1 MB of one "escrever_arquivo" call: each chunk adds one line of the file.
std::string corpoDeFerramenta() {
  std::string corpo = linhaSse({{"choices",
                                 {{{"index", 0},
                                   {"delta",
                                    {{"tool_calls",
                                      {{{"index", 0},
                                        {"id", "c0"},
                                        {"function",
                                         {{"name", "escrever_arquivo"},
                                          {"arguments", R"({"caminho": "src/grande.cpp", "conteudo": ")"}}}}}}}}}}}});
  for (int i = 0; corpo.size() < kTamanho; ++i) {
    const std::string linha = "int valor_" + std::to_string(i) + " = " + std::to_string(i * 7) + "; // ç\\n";
    corpo += linhaSse({{"choices", {{{"index", 0}, {"delta", {{"tool_calls", {{{"index", 0}, {"function", {{"arguments", linha}}}}}}}}}}}});
  }
  corpo += linhaSse({{"choices", {{{"index", 0}, {"delta", {{"tool_calls", {{{"index", 0}, {"function", {{"arguments", "\"}"}}}}}}}}}}}});
  return corpo + "data: [DONE]\n\n";
}

struct Medida {
  double segundos = 0;
  std::size_t bytes = 0;
  std::size_t eventos = 0;
  double primeiroQuarto = 0; // microseconds per event
  double ultimoQuarto = 0;
};

base::Tarefa<Medida> lerCru(std::string endereco) {
  Medida m;
  const auto t0 = Relogio::now();
  auto cliente = transporte::newClient();
  transporte::PedidoHttp pedido("POST", endereco);
  pedido.corpo("{}");
  auto envio = transporte::sendOrThrow(*cliente, pedido);
  auto resposta = co_await std::move(envio);
  auto pedacos = resposta.pedacos();
  while (auto p = co_await pedacos.proximo()) {
    m.bytes += p->size();
    ++m.eventos;
  }
  m.segundos = segundosDesde(t0);
  co_return m;
}

base::Tarefa<Medida> lerPeloTransporte(ProviderProfile perfil, std::size_t bytes) {
  Medida m;
  m.bytes = bytes;
  OpenAiCompat t("varnoque-zu", "bench");
  std::vector<double> instantes;
  instantes.reserve(32768);
  const auto t0 = Relogio::now();
  auto fluxo = t.chat("k", {OutMessage("user", "oi")}, "m", ChatOptions{}, perfil);
  std::size_t texto = 0;
  std::size_t argumentos = 0;
  while (auto e = co_await fluxo.proximo()) {
    instantes.push_back(segundosDesde(t0));
    if (e->tipo == "delta") texto += e->texto.size();
    if (e->tipo == "ferramentas") argumentos += e->pedidos.at(0).argumentos.json().at("conteudo").get<std::string>().size();
  }
  m.segundos = segundosDesde(t0);
  m.eventos = instantes.size();
  if (texto == 0 && argumentos == 0) std::fprintf(stderr, "nothing assembled\n");
  const std::size_t q = instantes.size() / 4;
  if (q > 1) {
    m.primeiroQuarto = (instantes[q] - instantes[0]) / static_cast<double>(q) * 1e6;
    m.ultimoQuarto = (instantes.back() - instantes[instantes.size() - 1 - q]) / static_cast<double>(q) * 1e6;
  }
  co_return m;
}

Medida mediana(std::vector<Medida> v) {
  std::sort(v.begin(), v.end(), [](const Medida& a, const Medida& b) { return a.segundos < b.segundos; });
  return v[v.size() / 2];
}

long vmHwmKb() {
  std::ifstream in("/proc/self/status");
  std::string linha;
  while (std::getline(in, linha)) {
    if (linha.rfind("VmHWM:", 0) == 0) return std::stol(linha.substr(6));
  }
  return -1;
}

void medir(const char* nome, const std::string& corpo) {
  fakes::ProvedorDeIa fake;
  fake.responder("POST", "/v1/chat/completions",
                 fakes::RoteiroDaResposta::emPedacos(fakes::formato::cortar(corpo, kPedacoDoServidor)));
  ProviderProfile perfil("bench");
  perfil.baseUrl = fake.endereco() + "/v1";

  std::vector<Medida> crus, transportes;
  for (int i = 0; i < kRodadas; ++i) {
    crus.push_back(base::rodar(lerCru(fake.endereco() + "/v1/chat/completions")));
    transportes.push_back(base::rodar(lerPeloTransporte(perfil, corpo.size())));
  }
  const Medida cru = mediana(crus);
  const Medida t = mediana(transportes);
  const double mbps = static_cast<double>(t.bytes) / t.segundos / 1e6;
  const double mbpsCru = static_cast<double>(cru.bytes) / cru.segundos / 1e6;
  std::printf("%s: %zu bytes, %zu events\n", nome, t.bytes, t.eventos);
  std::printf("  through chat:  %.3f s  %.1f MB/s\n", t.segundos, mbps);
  std::printf("  plain read:    %.3f s  %.1f MB/s\n", cru.segundos, mbpsCru);
  std::printf("  ratio:         %.2f x the plain read's time\n", t.segundos / cru.segundos);
  std::printf("  per event:     first quarter %.2f us, last quarter %.2f us (%.2f x, goal at most %.2f x)\n",
              t.primeiroQuarto, t.ultimoQuarto, t.primeiroQuarto > 0 ? t.ultimoQuarto / t.primeiroQuarto : 0.0,
              kCrescimentoAceito);
}

} // namespace

int main(int argc, char** argv) {
  if (argc > 1) kTamanho = static_cast<std::size_t>(std::max(1, std::atoi(argv[1]))) << 20;
  medir("text deltas", corpoDeTexto());
  medir("file-writing tool call", corpoDeFerramenta());
  std::printf("peak memory (VmHWM): %ld kB\n", vmHwmKb());
  return 0;
}
