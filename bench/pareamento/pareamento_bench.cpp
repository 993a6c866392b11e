// One rotation of a pairing code as the page does it: the box id and the
// sealed packet, two PBKDF2-HMAC-SHA256 derivations of 210,000 iterations,
// each off the main loop. Beside it, in the same run and alternating, the
// same two derivations by `openssl kdf` on the same inputs (a process of its
// own, as a reference of the bare cost). Meanwhile a 1 ms timer on the main
// loop records the longest gap between its ticks. Prints the medians, the
// ratio (goal: 1.2× at most) and the longest gap (goal: 16 ms at most).
//
// Run: build/bench/pareamento/pareamento_bench [rounds]
#include <glib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "bench/comum/figura.hpp"
#include "core/pareamento/pareamento.hpp"
#include "sync/primitivas_cripto.hpp"

namespace {

using Relogio = std::chrono::steady_clock;
using zerezi::Pareamento;

double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// `openssl kdf` PBKDF2 of the code with a salt given in hex: the key bytes.
std::string opensslKdf(const std::string& codigo, const std::string& sal) {
  const std::string comando = "openssl kdf -keylen 32 -kdfopt digest:SHA256 -kdfopt pass:" + codigo +
                              " -kdfopt hexsalt:" + zerezi::primitivas::hex(sal) + " -kdfopt iter:210000 PBKDF2";
  char* saida = nullptr;
  GError* erro = nullptr;
  int status = 0;
  if (!g_spawn_command_line_sync(comando.c_str(), &saida, nullptr, &status, &erro) || status != 0) {
    if (erro) g_error_free(erro);
    g_free(saida);
    throw std::runtime_error("openssl kdf falhou");
  }
  std::string r;
  for (const char* p = saida; p[0] && p[1]; ++p) {
    if (!g_ascii_isxdigit(p[0]) || !g_ascii_isxdigit(p[1])) continue;
    r.push_back(static_cast<char>(g_ascii_xdigit_value(p[0]) * 16 + g_ascii_xdigit_value(p[1])));
    ++p;
  }
  g_free(saida);
  return r;
}

struct Vigia {
  Relogio::time_point ultimo = Relogio::now();
  double maior = 0;
  static int tique(void* dado) {
    auto* v = static_cast<Vigia*>(dado);
    const auto agora = Relogio::now();
    v->maior = std::max(v->maior, ms(agora - v->ultimo));
    v->ultimo = agora;
    return G_SOURCE_CONTINUE;
  }
};

} // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::atoi(argv[1]) : 7;
  zerezi::ProviderProfile perfil("bench");
  perfil.name = "Provedor de bancada";
  perfil.baseUrl = "https://api.exemplo.com/v1";

  // The same inputs on both sides: the box-id label and one salt per round.
  const std::string codigo = Pareamento::novoCodigo();
  const std::string caixa = base::rodar(Pareamento::idDaCaixa(codigo));
  const std::string chaveDaCaixa = opensslKdf(codigo, std::string(Pareamento::kRotuloDaCaixa));
  if (zerezi::primitivas::b64(chaveDaCaixa.substr(0, 12)) != caixa) {
    std::fprintf(stderr, "the box id differs from openssl's derivation\n");
    return 1;
  }

  bancada::Figura nossa, referencia, lacunas;
  for (int i = 0; i < rodadas; ++i) {
    const std::string sal = Pareamento::_aleatorio(16);
    const auto t0 = Relogio::now();
    opensslKdf(codigo, std::string(Pareamento::kRotuloDaCaixa));
    opensslKdf(codigo, sal);
    referencia.somar(ms(Relogio::now() - t0));

    Vigia vigia;
    const guint fonte = g_timeout_add(1, &Vigia::tique, &vigia);
    const auto t1 = Relogio::now();
    auto id = base::rodar(Pareamento::idDaCaixa(codigo));
    auto selado = base::rodar(
        Pareamento::cifrar(zerezi::Pacote::deProvedor(perfil, "sk-bancada", "bancada"), codigo));
    nossa.somar(ms(Relogio::now() - t1));
    Vigia::tique(&vigia);
    g_source_remove(fonte);
    lacunas.somar(vigia.maior);
    if (id != caixa || selado.empty()) return 1;
  }
  const double a = nossa.mediana(), b = referencia.mediana();
  std::printf("code rotation (2 × PBKDF2 210k)  %8.1f ms   openssl kdf ×2 %8.1f ms   ratio %.2f× (goal ≤ 1.2×)\n", a,
              b, a / b);
  std::printf("longest main-loop gap            %8.1f ms (median of rounds %.1f ms; goal ≤ 16 ms)\n", lacunas.pior(),
              lacunas.mediana());
  return 0;
}
