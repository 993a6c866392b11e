// Feeds a 1 MB reply in 5,000 deltas to TextoPublicoProgressivo, as the
// stream listener does (the whole raw text after each delta), and reports the
// cost per delta in the last quarter against the first and against a plain
// append of the same deltas. The reply is prose with multi-byte characters,
// code with "<", and internal blocks the model echoes, split across deltas.
//
// Run: build/bench/texto_publico/texto_publico_bench [megabytes, default 1]
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/comum/figura.hpp"
#include "core/memoria_projeto/texto_publico_progressivo.hpp"
#include "llm/ciclo/contexto_interno.hpp"

namespace {

using Relogio = std::chrono::steady_clock;

std::size_t kTamanho = 1 << 20; // the first argument gives megabytes
constexpr std::size_t kDeltas = 5000;
constexpr int kRodadas = 7;
constexpr double kCrescimentoAceito = 1.2;

std::string resposta() {
  const std::string bloco = zerezi::blocoDeContextoInterno("- SUCESSO ler_arquivo: a.c → int main() {}",
                                                           "acoes_do_turno");
  std::string r;
  for (int i = 0; r.size() < kTamanho; ++i) {
    r += "Parágrafo " + std::to_string(i) + ": ação — 日本語 😀, std::vector<int> v; if (a < b) return; ";
    if (i % 97 == 0) r += bloco;
  }
  r.resize(kTamanho);
  return r;
}

std::vector<std::string> emDeltas(const std::string& texto) {
  std::vector<std::string> d;
  const std::size_t passo = texto.size() / kDeltas;
  for (std::size_t i = 0; i < kDeltas; ++i) {
    const std::size_t de = i * passo;
    d.push_back(texto.substr(de, i + 1 == kDeltas ? std::string::npos : passo));
  }
  return d;
}

// Room for the whole reply, its pages already touched: a string's doubling
// copies the reply once a quarter, and first touches of fresh pages would be
// timed as the extractor's work.
std::string reservada() {
  std::string s(kTamanho + 64, ' ');
  s.clear();
  return s;
}

struct Quartos {
  double primeiro = 0, ultimo = 0; // microseconds per delta
};

template <class Passo>
Quartos medir(const std::vector<std::string>& deltas, Passo passo) {
  std::string bruto = reservada();
  const std::size_t quarto = deltas.size() / 4;
  Quartos q;
  for (std::size_t i = 0; i < deltas.size(); i += quarto) {
    const auto t = Relogio::now();
    for (std::size_t j = i; j < i + quarto && j < deltas.size(); ++j) {
      bruto += deltas[j];
      passo(bruto, deltas[j]);
    }
    const double us = std::chrono::duration<double, std::micro>(Relogio::now() - t).count() / quarto;
    if (i == 0) q.primeiro = us;
    q.ultimo = us;
  }
  return q;
}

} // namespace

int main(int argc, char** argv) {
  if (argc > 1) kTamanho = static_cast<std::size_t>(std::max(1, std::atoi(argv[1]))) << 20;
  const std::string todo = resposta();
  const auto deltas = emDeltas(todo);
  bancada::Figura primeiro, ultimo, simplesPrimeiro, simples;
  std::size_t visivel = 0;
  for (int r = 0; r < kRodadas; ++r) {
    std::string destino = reservada();
    zerezi::TextoPublicoProgressivo filtro(destino);
    const auto q = medir(deltas, [&](const std::string& bruto, const std::string&) { filtro.atualizar(bruto); });
    filtro.concluir(todo);
    visivel = destino.size();
    std::string copia = reservada();
    const auto a = medir(deltas, [&](const std::string&, const std::string& d) { copia.append(d); });
    primeiro.somar(q.primeiro);
    ultimo.somar(q.ultimo);
    simplesPrimeiro.somar(a.primeiro);
    simples.somar(a.ultimo);
  }
  const double p = primeiro.mediana(), u = ultimo.mediana(), sp = simplesPrimeiro.mediana(), s = simples.mediana();
  std::printf("%zu MB reply in %zu deltas, %zu bytes visible; medians of %d runs\n", kTamanho >> 20, kDeltas, visivel,
              kRodadas);
  std::printf("  per delta: first quarter %.3f us, last quarter %.3f us (%.2f x, goal at most %.2f x)\n", p, u,
              u / p, kCrescimentoAceito);
  std::printf("  plain append of the same deltas: first quarter %.3f us, last quarter %.3f us "
              "(extractor: %.1f x, %.1f x)\n",
              sp, s, p / sp, u / s);
  return 0;
}
