// A registry of 500 long missions, each with a plan, milestones, failures
// and tasks as a busy week leaves them. One mission changes at a time, as a
// cycle or a pause does. Reports per run (medians of the changes):
//   - the time until the missions file is written;
//   - a plain atomic write of the same bytes, in the same run (goal: the
//     change takes at most 1.5 times as long);
//   - the main loop's longest gap while the change is written (goal < 16 ms).
//
// Run: build/bench/missoes/missoes_bench [changes per run, default 40] [runs, default 3]
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "bench/comum/figura.hpp"
#include "bench/comum/sonda.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "data/arquivo_atomico.hpp"

namespace {

using Relogio = std::chrono::steady_clock;
using nlohmann::ordered_json;

constexpr int kMissoes = 500;

double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string lido(const std::string& caminho) {
  std::ifstream in(caminho, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

ordered_json registro() {
  ordered_json missoes = ordered_json::array();
  const std::string pedido(600, 'p');
  for (int i = 0; i < kMissoes; ++i) {
    const std::string c = "conversa-" + std::to_string(i);
    ordered_json m = {{"id", "ml-1-" + c},      {"conversa_id", c},        {"pedido", pedido},
                      {"provedor_id", "prov"},  {"modelo", "modelo-x"},     {"iniciada_em", 1'700'000'000'000},
                      {"atualizada_em", 1'700'000'000'000 + i},             {"estado", "ativa"},
                      {"ciclo", 40},            {"ultima_mensagem_id", "m-" + c}, {"ultimo_checkpoint", "ck-" + c},
                      {"proximo_passo", "Conferir os testes depois da última alteração."}};
    for (int k = 0; k < 10; ++k) m["plano"].push_back("Critério " + std::to_string(k) + " da missão, verificado");
    for (int k = 0; k < 40; ++k) m["marcos"].push_back({{"quando", 1'700'000'000'000 + k}, {"ciclo", k}, {"checkpoint", k % 3 == 0}});
    for (int k = 0; k < 5; ++k)
      m["falhas"].push_back({{"em", k}, {"motivo", "A rede caiu durante o ciclo."}, {"codigo", "rede_indisponivel"},
                             {"tipo", "rede"}, {"acao", "aguardarRede"}});
    for (int k = 0; k < 3; ++k)
      m["tarefas"].push_back({{"id", "t-" + std::to_string(k)}, {"iniciada_em", k}, {"terminou_em", k + 1}, {"ok", true},
                              {"resumo", std::string(300, 'r')}});
    missoes.push_back(std::move(m));
  }
  return {{"versao", 2}, {"missoes", std::move(missoes)}, {"regressoes", ordered_json::array()}};
}

struct Medida {
  double mudanca = 0, simples = 0, lacuna = 0;
  std::size_t bytes = 0;
};

Medida rodada(const std::string& pasta, int mudancas) {
  using namespace zerezi;
  auto& r = MissoesLongas::instance();
  {
    std::ofstream(r.caminhoDoArquivo(), std::ios::binary) << registro().dump();
  }
  base::rodar(r.carregar());
  bancada::Figura mudanca, simples, lacuna;
  std::size_t bytes = 0;
  for (int i = 0; i < mudancas; ++i) {
    const std::string conversa = "conversa-" + std::to_string(i);
    double maior = 0;
    {
      bancada::MaiorLacuna sonda;
      const auto t0 = Relogio::now();
      base::rodar(r.pausar(conversa, "Pausada para a medida."));
      mudanca.somar(ms(Relogio::now() - t0));
      maior = sonda.ms;
    }
    lacuna.somar(maior);
    std::string texto = lido(r.caminhoDoArquivo());
    bytes = texto.size();
    const auto t1 = Relogio::now();
    base::rodar(ArquivoAtomico::gravarTexto(pasta + "/simples.json", std::move(texto)));
    simples.somar(ms(Relogio::now() - t1));
  }
  return {mudanca.mediana(), simples.mediana(), lacuna.pior(), bytes};
}

} // namespace

int main(int argc, char** argv) {
  const int mudancas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
  const int rodadas = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  gchar* pasta = g_dir_make_tmp("missoes-bench-XXXXXX", nullptr);
  const std::string raiz = pasta;
  g_free(pasta);
  zerezi::MissoesLongas::instance().definirPastaParaTestes(raiz);
  bancada::Figura mudanca, simples, razao, lacuna;
  std::size_t bytes = 0;
  for (int i = 0; i < rodadas; ++i) {
    const Medida m = rodada(raiz, mudancas);
    bytes = m.bytes;
    mudanca.somar(m.mudanca);
    simples.somar(m.simples);
    razao.somar(m.mudanca / std::max(0.001, m.simples));
    lacuna.somar(m.lacuna);
    std::printf("run %d: change written in %.2f ms, plain atomic write %.2f ms (%.2fx), longest main-loop gap %.1f ms\n",
                i + 1, m.mudanca, m.simples, m.mudanca / std::max(0.001, m.simples), m.lacuna);
  }
  std::printf("%d missions, %.1f MB file, %d changes per run, median of %d (worst)\n", kMissoes, bytes / 1e6, mudancas,
              rodadas);
  std::printf("change until written %.2f ms (%.2f); plain atomic write %.2f ms (%.2f)\n", mudanca.mediana(),
              mudanca.pior(), simples.mediana(), simples.pior());
  std::printf("ratio %.2fx (%.2fx) (goal <= 1.5x)\n", razao.mediana(), razao.pior());
  std::printf("longest main-loop gap %.1f ms (%.1f) (goal < 16 ms)\n", lacuna.mediana(), lacuna.pior());
  std::filesystem::remove_all(raiz);
  return 0;
}
