// Making the work area of a coding turn for a project of N files of 1 KiB,
// in the same run as the plain tool it rests on: a worktree area against
// `git worktree add --detach` alone, a copy vault against `cp -a` alone.
// Reports the median of the runs, the ratio, and the disk each area takes
// (`du -sk`, so the vault's own repository counts). With "grande" the
// project is a private copy of the tests' shared repository (30,003 files,
// ~200 MB, binaries, a link, odd names), and only the worktree is measured:
// the copy vault's ceiling is 30,000 files.
//
// Run: build/bench/area_de_tarefa/area_de_tarefa_bench [files, default 20000] [runs, default 3]
//      build/bench/area_de_tarefa/area_de_tarefa_bench grande [runs, default 3]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <glib.h>

#include "base/tarefa.hpp"
#include "bench/comum/figura.hpp"
#include "bench/comum/pasta.hpp"
#include "core/checkpoints/foto_arquivos_runtime.hpp"
#include "core/isolamento_git/isolamento_git.hpp"
#include "tests/comum/repositorio_grande.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zerezi;
using Relogio = std::chrono::steady_clock;

double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string aspas(const fs::path& p) { return "'" + p.string() + "'"; }

int rodar(const std::string& comando) { return std::system(comando.c_str()); }

double kibEmDisco(const fs::path& p) {
  const std::string comando = "du -sk " + aspas(p) + " 2>/dev/null";
  FILE* f = popen(comando.c_str(), "r");
  if (!f) return 0;
  double kib = 0;
  if (std::fscanf(f, "%lf", &kib) != 1) kib = 0;
  pclose(f);
  return kib;
}

void projetoDeArquivos(const fs::path& projeto, int arquivos) {
  for (int i = 0; i < arquivos; ++i) {
    const fs::path pasta = projeto / ("pasta" + std::to_string(i / 200));
    if (i % 200 == 0) fs::create_directories(pasta);
    bancada::escrever(pasta / ("arquivo" + std::to_string(i % 200) + ".txt"),
                      std::string(1024, static_cast<char>('a' + i % 26)) + std::to_string(i) + "\n");
  }
}

struct FigurasDoWorktree {
  bancada::Figura foto, soGit, worktree, discoGit, discoWorktree;
};

// One run: `git worktree add` alone, then the worktree area, each removed after.
bool medirWorktree(const fs::path& repositorio, const fs::path& areas, int r, FigurasDoWorktree& f) {
  const std::string git = "git -C " + aspas(repositorio) + " ";
  Projeto doRepositorio;
  doRepositorio.nome = "repositorio";
  doRepositorio.caminho = repositorio.string();
  const fs::path alvoGit = areas / ("so-git-" + std::to_string(r));
  auto t0 = Relogio::now();
  base::rodar(FotoArquivosRuntime::capturar(repositorio.string()));
  f.foto.somar(ms(Relogio::now() - t0));
  t0 = Relogio::now();
  if (rodar(git + "worktree add -q --detach " + aspas(alvoGit) + " HEAD")) return false;
  f.soGit.somar(ms(Relogio::now() - t0));
  f.discoGit.somar(kibEmDisco(alvoGit));
  rodar(git + "worktree remove --force " + aspas(alvoGit));

  t0 = Relogio::now();
  auto area = base::rodar(
      IsolamentoGit::preparar(doRepositorio, "bench-" + std::to_string(r), false, 15, false, areas.string()));
  f.worktree.somar(ms(Relogio::now() - t0));
  if (!area || area->tipo() != "worktree") {
    std::printf("no worktree area\n");
    return false;
  }
  f.discoWorktree.somar(kibEmDisco(area->caminho));
  rodar(git + "worktree remove --force " + aspas(area->caminho));
  return true;
}

void imprimirWorktree(FigurasDoWorktree& f) {
  const double g = f.soGit.mediana(), w = f.worktree.mediana();
  std::printf("git worktree add alone: %.0f ms, disk %.0f KiB\n", g, f.discoGit.mediana());
  std::printf("worktree area:          %.0f ms (%.2fx), disk %.0f KiB\n", w, w / g, f.discoWorktree.mediana());
  std::printf("  of which one file photograph (three are taken): %.0f ms\n", f.foto.mediana());
}

int grande(int rodadas) {
  char* tmp = g_dir_make_tmp("area-de-tarefa-grande-XXXXXX", nullptr);
  const fs::path raiz = tmp;
  g_free(tmp);
  const fs::path repositorio = raiz / "repositorio";
  teste::copiarRepositorioGrande(repositorio.string());
  // The file photograph's ceilings (30,000 files, 128 MB) refuse this tree.
  auto& limites = FotoArquivosRuntime::limites();
  limites.arquivos = 60000;
  limites.entradas = 120000;
  limites.bytesNoTotal = 536870912;
  std::printf("the file photograph's ceilings raised to %zu files and %zu MB for this run\n", limites.arquivos,
              limites.bytesNoTotal >> 20);
  // The copy has new times: the index learns them once, as after a clone.
  rodar("git -C " + aspas(repositorio) + " update-index -q --refresh");
  FigurasDoWorktree f;
  bool ok = true;
  for (int r = 0; r < rodadas && ok; ++r) ok = medirWorktree(repositorio, raiz / "areas", r, f);
  if (ok) {
    std::printf("project: the shared large repository (%zu files); runs: %d (medians)\n",
                teste::repositorioGrande().arquivos, rodadas);
    imprimirWorktree(f);
  }
  std::error_code ec;
  fs::remove_all(raiz, ec);
  return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "grande") return grande(argc > 2 ? std::max(1, std::atoi(argv[2])) : 3);
  const int arquivos = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
  const int rodadas = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  char* tmp = g_dir_make_tmp("area-de-tarefa-XXXXXX", nullptr);
  const fs::path raiz = tmp;
  g_free(tmp);
  const fs::path repositorio = raiz / "repositorio";
  const fs::path pasta = raiz / "pasta";
  const fs::path areas = raiz / "areas";
  projetoDeArquivos(repositorio, arquivos);
  projetoDeArquivos(pasta, arquivos);
  const std::string git = "git -C " + aspas(repositorio) + " ";
  if (rodar(git + "init -q -b principal") || rodar(git + "-c user.name=B -c user.email=b@b add -A") ||
      rodar(git + "-c user.name=B -c user.email=b@b commit -q -m inicial")) {
    std::printf("could not make the repository\n");
    return 1;
  }

  Projeto daPasta;
  daPasta.nome = "pasta";
  daPasta.caminho = pasta.string();

  FigurasDoWorktree w;
  bancada::Figura soCp, cofre, discoCp, discoCofre;
  for (int r = 0; r < rodadas; ++r) {
    if (!medirWorktree(repositorio, areas, r, w)) return 1;

    const fs::path alvoCp = areas / ("so-cp-" + std::to_string(r));
    auto t0 = Relogio::now();
    if (rodar("cp -a " + aspas(pasta) + " " + aspas(alvoCp))) return 1;
    soCp.somar(ms(Relogio::now() - t0));
    discoCp.somar(kibEmDisco(alvoCp));
    std::error_code ec;
    fs::remove_all(alvoCp, ec);

    t0 = Relogio::now();
    auto copia = base::rodar(IsolamentoGit::preparar(daPasta, "bench-" + std::to_string(r), false, 15, false,
                                                     areas.string()));
    cofre.somar(ms(Relogio::now() - t0));
    if (!copia || copia->tipo() != "cofre") {
      std::printf("no copy vault\n");
      return 1;
    }
    discoCofre.somar(kibEmDisco(copia->caminho));
    if (!base::rodar(limparAreaAplicadaComRetentativa(copia->caminho))) {
      std::printf("the copy vault could not be removed\n");
      return 1;
    }
  }
  std::printf("project: %d files of 1 KiB; runs: %d (medians)\n", arquivos, rodadas);
  imprimirWorktree(w);
  const double c = soCp.mediana(), v = cofre.mediana();
  std::printf("cp -a alone:            %.0f ms, disk %.0f KiB\n", c, discoCp.mediana());
  std::printf("copy vault:             %.0f ms (%.2fx), disk %.0f KiB\n", v, v / c, discoCofre.mediana());
  std::error_code ec;
  fs::remove_all(raiz, ec);
  return 0;
}
