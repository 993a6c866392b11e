// What a shell command costs a coding turn before and after it runs: the
// photograph of the project, the before state of every photographed file
// in the turn vault, the second photograph and the checkpoint of what the
// command changed (one file). Reports the median and worst of the runs, the
// bytes the vault holds at the end of a run, and the bytes a second command
// of the turn adds to the vault next to the bytes of the file it changed.
//
// Run: build/bench/foto_de_comando/foto_de_comando_bench [files, default 2000] [runs, default 5]
// or:  build/bench/foto_de_comando/foto_de_comando_bench grande [runs] — on a
// private copy of the shared 30,000-file test repository instead.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <glib.h>

#include "base/tarefa.hpp"
#include "bench/comum/figura.hpp"
#include "bench/comum/pasta.hpp"
#include "bench/foto_de_comando/turno_no_cofre.hpp"
#include "core/checkpoints/checkpoint_runtime_do_turno.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "core/checkpoints/foto_arquivos_runtime.hpp"
#include "tests/comum/repositorio_grande.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zerezi;
using Relogio = std::chrono::steady_clock;

double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

using Medidas = bancada::Figura;
using bancada::bytesNaPasta;
using bancada::escrever;

} // namespace

int main(int argc, char** argv) {
  const bool grande = argc > 1 && std::string(argv[1]) == "grande";
  const int arquivos = grande ? 0 : argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
  const int rodadas = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  char* tmp = g_dir_make_tmp("foto-de-comando-XXXXXX", nullptr);
  const fs::path raiz = tmp;
  g_free(tmp);
  const fs::path projeto = raiz / "projeto";
  fs::path mudado = projeto / "pasta0" / "arquivo0.txt", outro = projeto / "pasta0" / "arquivo1.txt";
  if (grande) {
    // The photograph's own limits are below this size; the tests raise them alike.
    FotoArquivosRuntime::limites().arquivos = 40000;
    FotoArquivosRuntime::limites().bytesNoTotal = 512u * 1024 * 1024;
    teste::copiarRepositorioGrande(projeto.string());
    mudado = projeto / teste::repositorioGrande().texto;
    outro = projeto / "pacotes/p050/modulo00/arquivo000.cpp";
  }
  for (int i = 0; i < arquivos; ++i) {
    const fs::path pasta = projeto / ("pasta" + std::to_string(i / 100));
    fs::create_directories(pasta);
    escrever(pasta / ("arquivo" + std::to_string(i % 100) + ".txt"),
             std::string(1024, static_cast<char>('a' + i % 26)) + "\n");
  }

  Medidas foto1, antes, foto2, depois, total, cofreBytes, segundo, proporcao;
  for (int r = 0; r < rodadas; ++r) {
    const fs::path pastaDoCofre = raiz / ("cofre" + std::to_string(r));
    bancada::TurnoNoCofre turno(pastaDoCofre.string(), "turno-" + std::to_string(r));
    auto& runtime = turno.runtime;
    auto& atual = turno.atual;
    escrever(mudado, "antes\n");
    const auto t0 = Relogio::now();
    auto a = base::rodar(FotoArquivosRuntime::capturar(projeto.string()));
    const auto t1 = Relogio::now();
    base::rodar(runtime.preparar(a.conteudos));
    const auto t2 = Relogio::now();
    escrever(mudado, "depois do comando\n"); // what the command did
    const auto t3 = Relogio::now();
    auto b = base::rodar(FotoArquivosRuntime::capturar(projeto.string()));
    const auto t4 = Relogio::now();
    base::rodar(runtime.concluir(FotoArquivosRuntime::diferencas(a, b)));
    const auto t5 = Relogio::now();
    foto1.v.push_back(ms(t1 - t0));
    antes.v.push_back(ms(t2 - t1));
    foto2.v.push_back(ms(t4 - t3));
    depois.v.push_back(ms(t5 - t4));
    total.v.push_back(ms(t2 - t0) + ms(t5 - t3));
    cofreBytes.v.push_back(static_cast<double>(bytesNaPasta(pastaDoCofre)));
    if (!atual || atual->arquivos.size() != 1) {
      std::printf("the checkpoint holds %zu files, expected 1\n", atual ? atual->arquivos.size() : 0u);
      return 1;
    }
    // A second command of the same turn changes another file by one line.
    const auto inodes = bancada::inodesDoCofre(pastaDoCofre);
    auto c = base::rodar(FotoArquivosRuntime::capturar(projeto.string()));
    base::rodar(runtime.preparar(c.conteudos));
    std::string conteudo;
    {
      std::ifstream f(outro, std::ios::binary);
      conteudo.assign(std::istreambuf_iterator<char>(f), {});
    }
    escrever(outro, conteudo + "uma linha\n");
    auto d = base::rodar(FotoArquivosRuntime::capturar(projeto.string()));
    base::rodar(runtime.concluir(FotoArquivosRuntime::diferencas(c, d)));
    escrever(outro, conteudo);
    const double novos = bancada::bytesNovosNoCofre(inodes, bancada::inodesDoCofre(pastaDoCofre));
    segundo.v.push_back(novos);
    proporcao.v.push_back(novos / static_cast<double>(conteudo.size() + 10));
  }
  if (grande)
    std::printf("project: a copy of the %zu-file test repository; runs: %d\n", teste::repositorioGrande().arquivos,
                rodadas);
  else
    std::printf("project: %d files of 1 KiB; runs: %d\n", arquivos, rodadas);
  std::printf("first photograph: median %.1f ms, worst %.1f ms\n", foto1.mediana(), foto1.pior());
  std::printf("before states into the vault: median %.1f ms, worst %.1f ms\n", antes.mediana(), antes.pior());
  std::printf("second photograph: median %.1f ms, worst %.1f ms\n", foto2.mediana(), foto2.pior());
  std::printf("checkpoint of the change: median %.1f ms, worst %.1f ms\n", depois.mediana(), depois.pior());
  std::printf("added to the command: median %.1f ms, worst %.1f ms\n", total.mediana(), total.pior());
  std::printf("vault bytes at the end: median %.0f\n", cofreBytes.mediana());
  std::printf("a second command's new vault bytes: median %.0f, %.2fx the changed file's bytes (goal <= 2x)\n",
              segundo.mediana(), proporcao.mediana());
  fs::remove_all(raiz);
  return 0;
}
