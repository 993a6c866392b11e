// The cost of the stall watchdog on the hottest path it watches: a coding
// turn of 50 tool rounds (ler_arquivo of a small file, the fake provider
// answering at once) through the real listener and tool loop, run in pairs
// with and without the watchdog's 250 ms tick and its diagnosis hooked, the
// order swapped every pair. Prints the median turn of each and their ratio;
// the goal is at most 1 % apart.
//
// Run: build/bench/vigia_de_travamento/vigia_de_travamento_bench [pares, default 6]
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/desktop/diagnostico_de_travamento.hpp"
#include "base/tarefa.hpp"
#include "base/vigia_de_travamento.hpp"
#include "bench/comum/ambiente.hpp"
#include "bench/comum/figura.hpp"
#include "bench/comum/provedor_de_leitura.hpp"
#include "bench/comum/turno_de_leitura.hpp"
#include "tests/fakes/provedor_de_ia.hpp"

namespace {

using namespace zerezi;

constexpr int kRodadas = 50;

// One whole turn of kRodadas tool rounds on a fresh conversation; its time in ms.
double umTurno(bancada::Ambiente& amb, int& atendidas) {
  atendidas = 0;
  return bancada::escutarTurnoDeLeitura(amb, bancada::novoTurnoDeLeitura(amb));
}

} // namespace

int main(int argc, char** argv) {
  const int pares = argc > 1 ? std::atoi(argv[1]) : 6;
  bancada::Ambiente amb("vigia-de-travamento-bench");
  fakes::ProvedorDeIa provedor;
  amb.usarProvedor(bancada::enderecoPeloNome(provedor.endereco()) + "/v1");
  base::rodar(amb.store->writeKey("p1", "k-p1"));
  bancada::abrirProjetoDeLeitura(amb);

  int atendidas = 0;
  provedor.responder("POST", "/v1/chat/completions", [&](const fakes::PedidoAoProvedor&) {
    const int i = atendidas++;
    return fakes::RoteiroDaResposta::emPedacos(
        {i < kRodadas ? bancada::rodadaDeLeitura(i) : bancada::respostaFinalDaLeitura()});
  });

  umTurno(amb, atendidas); // warms the caches and the database
  bancada::Figura sem, com;
  bool completo = true;
  for (int p = 0; p < pares; ++p) {
    for (int lado = 0; lado < 2; ++lado) {
      const bool vigiando = (lado == 0) == (p % 2 == 0);
      std::unique_ptr<VigiaDeTravamento> vigia;
      if (vigiando) {
        vigia = std::make_unique<VigiaDeTravamento>();
        vigia->aoRelatar = [](const LacunaDoLaco& l) {
          DiagnosticoDeTravamento::relatar(DiagnosticoDeTravamento::diagnostico(l));
        };
        vigia->iniciar();
      }
      const double t = umTurno(amb, atendidas);
      completo = completo && atendidas == kRodadas + 1;
      (vigiando ? com : sem).somar(t);
    }
  }
  const double mSem = sem.mediana(), mCom = com.mediana();
  std::printf("turno de %d rodadas, %d pares: sem vigia mediana %.1f ms, com vigia mediana %.1f ms\n", kRodadas, pares,
              mSem, mCom);
  std::printf("razão com/sem: %.4f (meta: até 1.01)\n", mSem > 0 ? mCom / mSem : 0.0);
  return completo ? 0 : 1;
}
