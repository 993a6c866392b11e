// Projetos::encontrar on a tree of 20,000 files (200 folders of 100 files,
// under a few generated folders the search skips). Reports, over the runs,
// the median and worst time and the paths found of:
//   - "**/*.md", which fills the 200-path budget;
//   - "**/p17/f7.ts", one match, which runs into the 2000-file budget here;
// on this computer and over an SFTP channel that serves the same folder and
// counts its requests (one listing per folder walked).
//
// Run: build/bench/busca_por_nome/busca_por_nome_bench [runs, default 15]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <glib.h>

#include "base/tarefa.hpp"
#include "bench/comum/figura.hpp"
#include "core/projetos/projetos.hpp"
#include "tests/fakes/sftp_falso.hpp"

namespace {

using Relogio = std::chrono::steady_clock;
double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void arvore(const std::string& projeto) {
  for (int p = 0; p < 200; ++p) {
    const std::string pasta = projeto + "/src/m" + std::to_string(p / 20) + "/p" + std::to_string(p);
    std::filesystem::create_directories(pasta);
    for (int f = 0; f < 100; ++f) std::ofstream(pasta + "/f" + std::to_string(f) + (f % 10 == 0 ? ".md" : ".ts")) << "x\n";
  }
  for (const char* gerada : {"node_modules/pacote", "build", ".git/objects"}) {
    std::filesystem::create_directories(projeto + "/" + gerada);
    for (int f = 0; f < 50; ++f) std::ofstream(projeto + "/" + gerada + "/g" + std::to_string(f) + ".ts") << "x\n";
  }
}

} // namespace

int main(int argc, char** argv) {
  using namespace zerezi;
  const int rodadas = argc > 1 ? std::atoi(argv[1]) : 15;
  char* t = g_dir_make_tmp("busca-nome-bench-XXXXXX", nullptr);
  const std::string raiz = t;
  g_free(t);
  const std::string projeto = raiz + "/projeto";
  arvore(projeto);

  auto& p = Projetos::instance();
  p.portao.exigir = [](std::string) -> base::Tarefa<void> { co_return; };
  p.portao.dentroDaCerca = [](const std::string&) { return true; };
  p.portao.naCercaDaDazudir = [] { return false; };
  const Projeto local{.nome = "projeto", .caminho = projeto};
  const Projeto ssh{.nome = "projeto", .caminho = projeto, .onde = OndeMora::ssh};
  fakes::SftpFalso sftp;

  struct Medida {
    const char* onde;
    const char* padrao;
    bancada::Figura tempo;
    std::size_t achados = 0;
    std::size_t pedidos = 0;
    bool cortada = false;
  };
  Medida medidas[] = {{"local", "**/*.md", {}}, {"local", "**/p17/f7.ts", {}}, {"sftp", "**/*.md", {}},
                      {"sftp", "**/p17/f7.ts", {}}};
  for (int i = 0; i <= rodadas; ++i) {
    for (auto& m : medidas) {
      const bool remoto = std::string(m.onde) == "sftp";
      sftp.pedidos.clear();
      const auto t0 = Relogio::now();
      const auto r = base::rodar(p.encontrar(m.padrao, "", remoto ? ssh : local, {.sftp = remoto ? &sftp : nullptr}));
      const double d = ms(Relogio::now() - t0);
      // The first round only warms the file cache.
      if (i == 0) continue;
      m.tempo.somar(d);
      m.achados = r.achados.size();
      m.cortada = r.aviso.has_value();
      m.pedidos = sftp.pedidos.size();
    }
  }
  std::printf("Projetos::encontrar numa árvore de 20.000 arquivos, %d rodadas\n", rodadas);
  for (auto& m : medidas) {
    std::printf("  %-5s %-14s mediana %8.2f ms (pior %8.2f)  %3zu caminhos%s", m.onde, m.padrao, m.tempo.mediana(),
                m.tempo.pior(), m.achados, m.cortada ? " (cortada)" : "");
    if (std::string(m.onde) == "sftp") std::printf("  %zu pedidos SFTP", m.pedidos);
    std::printf("\n");
  }
  std::filesystem::remove_all(raiz);
  return 0;
}
