// One poll answer of N `project.read` operations on files of 100 KB, through
// the whole executor channel round: opened, checked, read, sealed, proven and
// posted, against the fake service on a thread of its own. Reports the time
// per operation (gaps between the completions the service receives) beside
// the bare open, read and seal of the same files in the same run, and the
// main loop's longest gap while the round runs.
//
// Run: build/bench/canal_executor/canal_executor_bench [operations] [KB per file]
#include <glib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/familias/canal_do_executor.hpp"
#include "bench/comum/ambiente.hpp"
#include "bench/comum/figura.hpp"
#include "bench/comum/fio_de_servico.hpp"
#include "bench/comum/sonda.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "sync/canal_executor_crypto.hpp"
#include "tests/fakes/pareamentos_do_executor.hpp"

namespace {

using Relogio = std::chrono::steady_clock;
constexpr const char* kPareamento = "pair-0123456789abcdef0123456789abcdef";
constexpr const char* kSegredo = "segredo-do-banco-0123456789abcdef-0123";
constexpr const char* kAparelho = "aparelho-bench";

double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

} // namespace

int main(int argc, char** argv) {
  const int operacoes = argc > 1 ? std::atoi(argv[1]) : 200;
  const int kb = argc > 2 ? std::atoi(argv[2]) : 100;

  bancada::Ambiente amb("canal-executor-bench");
  auto& estado = *amb.estado;
  auto& store = *amb.store;
  zerezi::Projetos::instance().usar(store);
  zerezi::Permissoes::instance().usar(store);

  // The project's files: text of the given size, each a little different.
  const std::string pasta = amb.raiz + "/projeto";
  std::filesystem::create_directories(pasta + "/arquivos");
  const std::string linha = "uma linha de texto do projeto, com acentos: ação, módulo, é.\n";
  for (int i = 0; i < operacoes; ++i) {
    std::string texto = std::to_string(i) + "\n";
    while (texto.size() < static_cast<std::size_t>(kb) * 1024) texto += linha;
    texto.resize(static_cast<std::size_t>(kb) * 1024);
    std::ofstream(pasta + "/arquivos/a" + std::to_string(i) + ".txt", std::ios::binary) << texto;
  }
  zerezi::Projeto p;
  p.nome = "projeto";
  p.caminho = pasta;
  base::rodar(zerezi::Projetos::instance().registrarSemAbrir(p));

  base::rodar(store.setContaLocal("ana@x.com"));
  base::rodar(store.setIdAparelho(kAparelho));
  base::rodar(store.salvarCanalExecutor(kPareamento, kSegredo, g_get_real_time() / 1000000 + 3600));
  zerezi::Conversation c(zerezi::AppState::newId(), "ana@x.com", "", "", "Conversa", 1000, 1000);
  c.projeto = "projeto";
  base::rodar(amb.db->upsertConversation(c));

  // Sealing the operations and checking the answers happen on the service's thread.
  Relogio::time_point consulta;
  std::vector<fakes::PareamentosDoExecutor::Conclusao> conclusoes;
  bancada::FioDeServico servico([&](const bancada::FioDeServico::Pronto& pronto, const bancada::FioDeServico::Rodar& rodar) {
    fakes::ServicoDeConta fake;
    fakes::PareamentosDoExecutor pareamentos(fake);
    pareamentos.parear(kPareamento, kSegredo, kAparelho);
    pareamentos.abrirRespostas = false;
    for (int i = 0; i < operacoes; ++i)
      pareamentos.oferecer(kPareamento, "op-" + std::to_string(i),
                           {{"operation", "project.read"}, {"path", "arquivos/a" + std::to_string(i) + ".txt"}},
                           {{"conversation_id", c.id()}});
    pronto(fake.endereco());
    rodar();
    consulta = pareamentos.ultimaConsulta;
    conclusoes = pareamentos.conclusoes;
  });
  amb.entrarNaConta(servico.endereco(), "ana@x.com", "ana@x.com");

  // The bare work of one operation: open, read, seal, on this thread.
  bancada::Figura nua;
  for (int i = 0; i < operacoes; ++i) {
    const auto t0 = Relogio::now();
    std::ifstream in(pasta + "/arquivos/a" + std::to_string(i) + ".txt", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    zerezi::CanalExecutorCrypto::cifrar({{"ok", true}, {"content", ss.str()}}, kSegredo);
    nua.somar(ms(Relogio::now() - t0));
  }

  // The whole round, with a probe of the main loop.
  bancada::MaiorLacuna lacuna;
  const auto t0 = Relogio::now();
  base::rodar(zerezi::canalDoExecutor(estado)._consultarCanalExecutor());
  const double total = ms(Relogio::now() - t0);
  servico.parar();

  bancada::Figura porOperacao;
  auto antes = consulta;
  int certas = 0;
  for (const auto& cc : conclusoes) {
    porOperacao.somar(ms(cc.chegada - antes));
    antes = cc.chegada;
    certas += cc.provaConfere && cc.corpo.value("failed", true) == false;
  }
  const double medianaNua = nua.mediana();
  const double mediana = porOperacao.mediana();
  std::printf("executor channel: %d project.read of %d KB in one poll answer\n", operacoes, kb);
  std::printf("  answered:            %zu (%d proven and ok)\n", conclusoes.size(), certas);
  std::printf("  round:               %.1f ms\n", total);
  std::printf("  per operation:       median %.2f ms, worst %.2f ms\n", mediana, porOperacao.pior());
  std::printf("  bare open+read+seal: median %.2f ms, worst %.2f ms\n", medianaNua, nua.pior());
  std::printf("  ratio of medians:    %.2fx (goal <= 3x)\n", medianaNua > 0 ? mediana / medianaNua : 0.0);
  std::printf("  longest loop gap:    %.1f ms (goal <= 16 ms)\n", lacuna.ms);
  zerezi::Permissoes::instance().soltar();
  zerezi::Projetos::instance().soltar();
  return certas == operacoes ? 0 : 1;
}
