// CheckpointsGitProjeto::listar on a repository with 1,000 checkpoints
// (50 task branches of 20 chained commits, one record each). Reports the
// median and worst time of the listing over the runs, and how many records
// it listed.
//
// Run: build/bench/checkpoints_git/checkpoints_git_bench [runs, default 3]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "bench/comum/ambiente.hpp"
#include "bench/comum/figura.hpp"
#include "core/checkpoints/git_checkpoint.hpp"
#include "core/projetos/projetos.hpp"

namespace {

using namespace zerezi;
using Relogio = std::chrono::steady_clock;

std::string saidaDe(const std::string& comando) {
  gchar* saida = nullptr;
  gint status = 0;
  g_spawn_command_line_sync(comando.c_str(), &saida, nullptr, &status, nullptr);
  std::string r = saida ? saida : "";
  g_free(saida);
  while (!r.empty() && (r.back() == '\n' || r.back() == '\r')) r.pop_back();
  return r;
}

std::string sha(const std::string& s) {
  gchar* h = g_compute_checksum_for_string(G_CHECKSUM_SHA256, s.c_str(), static_cast<gssize>(s.size()));
  std::string r(h);
  g_free(h);
  return r;
}

} // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  bancada::Ambiente amb("checkpoints-git-bench");
  Projetos::instance().usar(*amb.store);
  auto portao = PortaoDeArquivos::padrao();
  portao.ajuste = [] { return PortaoDeArquivos::Ajuste::permitir; };
  portao.dentroDaCerca = [](const std::string&) { return true; };
  Projetos::instance().portao = portao;

  const std::string repo = amb.raiz + "/repo";
  std::filesystem::create_directories(repo + "/.zerezi/checkpoints");
  const std::string g = "git -C " + repo + " ";
  saidaDe(g + "init -q -b principal");
  std::ofstream(repo + "/a.txt") << "a\n";
  saidaDe(g + "add a.txt");
  saidaDe(g + "-c user.name=B -c user.email=b@exemplo.invalid commit -q -m inicio");
  const std::string base = saidaDe(g + "rev-parse HEAD");
  const std::string arvore = saidaDe(g + "rev-parse HEAD^{tree}");
  std::printf("making 1000 checkpoints...\n");
  for (int b = 0; b < 50; ++b) {
    const std::string ramo = "zerezi/tarefa-" + sha("ramo" + std::to_string(b)).substr(0, 16);
    std::string pai = base;
    for (int i = 0; i < 20; ++i) {
      const std::string commit = saidaDe(g + "-c user.name=Z -c user.email=z@exemplo.invalid commit-tree " + arvore +
                                         " -p " + pai + " -m ponto");
      PontoGitProjeto p;
      p.id = sha(std::to_string(b) + ":" + std::to_string(i));
      p.commit = commit;
      p.base = base;
      p.branch = ramo;
      p.descricao = "ponto " + std::to_string(i);
      p.branchUsuario = "refs/heads/principal";
      p.pai = pai;
      p.refExistia = i > 0;
      char quando[40];
      std::snprintf(quando, sizeof quando, "2026-01-%02dT10:%02d:00.000", 1 + b % 28, i);
      p.criadoEm = quando;
      p.arquivos = {{"a.txt", sha("a\n")}};
      std::ofstream(repo + "/.zerezi/checkpoints/" + p.id + ".json") << p.toJson().dump(2);
      pai = commit;
    }
    saidaDe(g + "update-ref refs/heads/" + ramo + " " + pai);
  }

  Projeto projeto;
  projeto.nome = "repo";
  projeto.caminho = repo;
  CheckpointsGitProjeto loja(projeto, {});
  bancada::Figura tempo;
  std::size_t listados = 0;
  for (int r = 0; r < rodadas; ++r) {
    const auto inicio = Relogio::now();
    listados = base::rodar(loja.listar()).size();
    tempo.somar(std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count());
  }
  std::printf("listar, 1000 checkpoints: median %.0f ms, worst %.0f ms over %d runs; %zu listed\n",
              tempo.mediana(), tempo.pior(), rodadas, listados);
  return 0;
}
