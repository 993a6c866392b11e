// The private commit taken before an AI shell command, on a repository of N
// files with 5 changed, timed beside `git stash create` on the same
// repository in the same run (the goal: at most 1.5 times as long), and the
// bytes the snapshot adds to the repository's objects.
//
// Run: build/bench/snapshot_do_projeto/snapshot_do_projeto_bench [files, default 20000] [runs, default 5]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <glib.h>

#include "base/processo.hpp"
#include "base/tarefa.hpp"
#include "bench/comum/figura.hpp"
#include "bench/comum/pasta.hpp"
#include "core/checkpoints/snapshots_projeto.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zerezi;
using Relogio = std::chrono::steady_clock;

double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

int snapshotGit(const fs::path& repo, std::vector<std::string> args, std::string* saida = nullptr) {
  std::vector<std::string> linha{"git", "-C", repo.string()};
  linha.insert(linha.end(), args.begin(), args.end());
  auto r = base::rodar(base::executarProcesso(std::move(linha)));
  if (saida) *saida = r.saida;
  return r.status;
}

void mudarCinco(const fs::path& repo, int rodada, const char* quem) {
  for (int i = 0; i < 5; ++i)
    bancada::escrever(repo / ("pasta" + std::to_string(i * 37)) / "arquivo7.txt",
                      std::string(quem) + " rodada " + std::to_string(rodada) + " arquivo " + std::to_string(i) +
                          "\n" + std::string(1024, 'x') + "\n");
}

} // namespace

int main(int argc, char** argv) {
  const int arquivos = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
  const int rodadas = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  char* tmp = g_dir_make_tmp("snapshot-do-projeto-XXXXXX", nullptr);
  const fs::path raiz = tmp;
  g_free(tmp);
  g_setenv("XDG_DATA_HOME", (raiz / "dados").c_str(), TRUE);
  for (const char* v : {"GIT_AUTHOR_NAME", "GIT_COMMITTER_NAME"}) g_setenv(v, "Bancada", TRUE);
  for (const char* v : {"GIT_AUTHOR_EMAIL", "GIT_COMMITTER_EMAIL"}) g_setenv(v, "bancada@exemplo.invalid", TRUE);
  const fs::path repo = raiz / "repo";
  for (int i = 0; i < arquivos; ++i) {
    const fs::path pasta = repo / ("pasta" + std::to_string(i / 100));
    fs::create_directories(pasta);
    bancada::escrever(pasta / ("arquivo" + std::to_string(i % 100) + ".txt"),
                      std::to_string(i) + std::string(1024, static_cast<char>('a' + i % 26)) + "\n");
  }
  // Packed as a real repository is, and no background gc moving objects
  // while they are counted.
  if (snapshotGit(repo, {"init", "-q"}) || snapshotGit(repo, {"config", "gc.auto", "0"}) ||
      snapshotGit(repo, {"config", "maintenance.auto", "false"}) || snapshotGit(repo, {"add", "-A"}) ||
      snapshotGit(repo, {"commit", "-qm", "inicio"}) || snapshotGit(repo, {"gc", "-q"}) ||
      snapshotGit(repo, {"status", "--porcelain"})) {
    std::printf("could not set the repository up\n");
    return 1;
  }
  const fs::path objetos = repo / ".git" / "objects";

  bancada::Figura foto, stash, razao, bytes;
  for (int r = 0; r < rodadas; ++r) {
    // Each side gets changes of its own, so both write the same number of new objects.
    mudarCinco(repo, r, "stash");
    const auto s0 = Relogio::now();
    std::string saida;
    if (snapshotGit(repo, {"stash", "create"}, &saida) != 0 || saida.empty()) {
      std::printf("git stash create failed\n");
      return 1;
    }
    const auto s1 = Relogio::now();

    mudarCinco(repo, r, "snapshot");
    const auto antes = bancada::bytesNaPasta(objetos);
    const auto f0 = Relogio::now();
    const auto s = base::rodar(SnapshotsProjeto::instance().antesDeComandoLocal(repo.string()));
    const auto f1 = Relogio::now();
    if (!s) {
      std::printf("no snapshot was taken\n");
      return 1;
    }
    bytes.somar(static_cast<double>(bancada::bytesNaPasta(objetos) - antes));
    foto.somar(ms(f1 - f0));
    stash.somar(ms(s1 - s0));
    razao.somar(ms(f1 - f0) / ms(s1 - s0));
  }
  std::printf("repository: %d files of 1 KiB, 5 changed; runs: %d\n", arquivos, rodadas);
  std::printf("project snapshot: median %.1f ms, worst %.1f ms\n", foto.mediana(), foto.pior());
  std::printf("git stash create: median %.1f ms, worst %.1f ms\n", stash.mediana(), stash.pior());
  std::printf("snapshot / stash create: median %.2fx, worst %.2fx (goal <= 1.5x)\n", razao.mediana(), razao.pior());
  std::printf("bytes added to the repository per snapshot: median %.0f\n", bytes.mediana());
  fs::remove_all(raiz);
  return 0;
}
