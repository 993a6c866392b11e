// The permission gate's own cost per tool call, in the zone of one coding
// turn of 200 calls on a real settings store: each call is one of a file
// read (door open), a command (door open, so the command is classified
// first), an opening in an application (door on "ask", answered yes once at
// once) and an MCP tool behind a closed door (refused, so the decision is
// logged and the state saved). Reports the median and worst per
// kind and overall, and the first against the last quarter, so that a gate
// that grows with its history shows.
//
// Run: build/bench/portao/portao_bench [chamadas, default 200]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "bench/comum/ambiente.hpp"
#include "bench/comum/figura.hpp"
#include "core/permissoes/exigencia_de_permissao.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"

namespace {

using namespace zerezi;
using Relogio = std::chrono::steady_clock;

double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

base::Tarefa<void> umaChamada(int i, const std::string& pasta) {
  switch (i % 4) {
  case 0: {
    auto a = exigirPermissao(Capacidade::arquivos, pasta + "/src/modulo" + std::to_string(i % 17) + ".txt");
    co_await std::move(a);
    break;
  }
  case 1: {
    auto a = Permissoes::instance().exigirComando(Capacidade::terminalLocal,
                                                  "grep -rn 'funcao" + std::to_string(i) + "' src | head -20");
    co_await std::move(a);
    break;
  }
  case 2: {
    auto a = exigirPermissao(Capacidade::aplicativos, "abrir " + pasta + "/saida" + std::to_string(i) + ".html");
    co_await std::move(a);
    break;
  }
  default: {
    auto a = exigirPermissao(Capacidade::mcp, "servidor.ferramenta" + std::to_string(i));
    co_await std::move(a);
    break;
  }
  }
}

} // namespace

int main(int argc, char** argv) {
  const int chamadas = argc > 1 ? std::atoi(argv[1]) : 200;
  bancada::Ambiente amb("portao-bench");
  const std::string pasta = amb.raiz + "/projeto";
  std::filesystem::create_directories(pasta + "/src");
  Projetos::instance().usar(*amb.store);
  Projeto projeto;
  projeto.nome = "projeto";
  projeto.caminho = pasta;
  base::rodar(Projetos::instance().abrir(projeto));
  auto& p = Permissoes::instance();
  const std::string identidade = Projetos::instance().porNome(projeto.nome)->identidadeNoCatalogo();
  // The doors are set inside the turn's project, as the page sets them.
  base::rodar(Permissoes::rodarNoProjeto(identidade, [&]() -> base::Tarefa<void> {
    co_await p.definir(Capacidade::arquivos, Permissao::permitir);
    co_await p.definir(Capacidade::terminalLocal, Permissao::permitir);
    co_await p.definir(Capacidade::aplicativos, Permissao::perguntar);
    co_await p.definir(Capacidade::mcp, Permissao::negar);
  }));
  int perguntas = 0;
  p.aoPerguntar = [&](Capacidade, std::string) -> base::Tarefa<bool> {
    ++perguntas;
    co_return true;
  };

  std::vector<double> tempos;
  bancada::Figura porTipo[4];
  int falhas = 0;
  const ZonaDoTurno zona{"conversa-bench", identidade, false, {}};
  base::rodar(Permissoes::rodarNoTurno(zona, [&]() -> base::Tarefa<void> {
    for (int i = 0; i < chamadas; ++i) {
      const auto inicio = Relogio::now();
      try {
        auto c = umaChamada(i, pasta);
        co_await std::move(c);
      } catch (const std::exception&) {
        ++falhas;
      }
      const double t = ms(Relogio::now() - inicio);
      tempos.push_back(t);
      porTipo[i % 4].somar(t);
    }
  }));

  bancada::Figura todas, primeiro, ultimo;
  const std::size_t quarto = tempos.size() / 4;
  for (std::size_t i = 0; i < tempos.size(); ++i) {
    todas.somar(tempos[i]);
    if (i < quarto) primeiro.somar(tempos[i]);
    if (i >= tempos.size() - quarto) ultimo.somar(tempos[i]);
  }
  const std::size_t historico =
      base::rodar(Permissoes::rodarNoProjeto(identidade, [&]() -> base::Tarefa<std::size_t> {
        co_return p.historico().size();
      }));
  std::printf("chamadas: %zu (recusadas: %d, perguntas: %d), histórico: %zu\n", tempos.size(), falhas, perguntas,
              historico);
  std::printf("portão por chamada:      mediana %.3f ms, pior %.3f ms\n", todas.mediana(), todas.pior());
  std::printf("  leitura (liberada):    mediana %.3f ms, pior %.3f ms\n", porTipo[0].mediana(), porTipo[0].pior());
  std::printf("  comando (classificado): mediana %.3f ms, pior %.3f ms\n", porTipo[1].mediana(), porTipo[1].pior());
  std::printf("  abrir (perguntado):    mediana %.3f ms, pior %.3f ms\n", porTipo[2].mediana(), porTipo[2].pior());
  std::printf("  mcp (recusado, anotado): mediana %.3f ms, pior %.3f ms\n", porTipo[3].mediana(), porTipo[3].pior());
  const double q1 = primeiro.mediana(), q4 = ultimo.mediana();
  std::printf("último quarto / primeiro: %.2f× (medianas %.3f / %.3f ms)\n", q1 > 0 ? q4 / q1 : 0.0, q4, q1);
  return falhas == chamadas / 4 ? 0 : 1;
}
