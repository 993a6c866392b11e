// One AI edit in a git repository of 20,000 files, done as the file tools do
// it (pre-image, atomic write, after state), and its undo. Reports, as the
// median and worst of the runs:
//   - bytes the vault wrote for the edit, next to the edited file's size
//     (goal: at most twice);
//   - the time of the bare atomic write and the time the vault adds to it;
//   - the time to undo the turn.
//
// Run: build/bench/checkpoint/checkpoint_bench [runs, default 30] [KiB of the edited file, default 64]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <glib.h>

#include "base/tarefa.hpp"
#include "bench/comum/figura.hpp"
#include "bench/comum/pasta.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "core/projetos/projetos.hpp"
#include "data/arquivo_atomico.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zerezi;
using Relogio = std::chrono::steady_clock;

double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

using Medidas = bancada::Figura;
using bancada::bytesNaPasta;
using bancada::escrever;

std::string conteudo(std::size_t tamanho, char marca) {
  std::string s;
  s.reserve(tamanho);
  while (s.size() < tamanho) s += std::string("linha de código ") + marca + " " + std::to_string(s.size()) + "\n";
  s.resize(tamanho);
  return s;
}

} // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  const std::size_t kib = argc > 2 ? static_cast<std::size_t>(std::max(1, std::atoi(argv[2]))) : 64;
  char* tmp = g_dir_make_tmp("checkpoint-bench-XXXXXX", nullptr);
  const fs::path raiz = tmp;
  g_free(tmp);
  const fs::path repo = raiz / "repo";

  std::printf("making a repository of 20000 files...\n");
  for (int d = 0; d < 200; ++d) {
    fs::create_directories(repo / ("pasta" + std::to_string(d)));
    for (int f = 0; f < 100; ++f)
      escrever(repo / ("pasta" + std::to_string(d)) / ("arquivo" + std::to_string(f) + ".txt"),
               "conteúdo " + std::to_string(d * 100 + f) + "\n");
  }
  const fs::path editado = repo / "pasta7" / "arquivo42.txt";
  const std::string original = conteudo(kib * 1024, 'a');
  escrever(editado, original);
  const std::string q = "'" + repo.string() + "'";
  if (std::system(("git -C " + q + " init -q && git -C " + q + " add -A && git -C " + q +
                   " -c user.email=b@b.invalid -c user.name=b commit -q -m base").c_str()) != 0)
    std::printf("(git not available: the folder is used without a repository)\n");

  Checkpoints cofre((raiz / "suporte" / "checkpoints").string());
  Projeto projeto;
  projeto.nome = "repo";
  projeto.caminho = repo.string();
  const Bytes novo = [&] {
    std::string s = conteudo(kib * 1024, 'b');
    return Bytes(s.begin(), s.end());
  }();
  const Bytes antigo(original.begin(), original.end());

  Medidas puro, comCofre, acrescimo, desfazer, escritos;
  for (int i = 0; i < rodadas; ++i) {
    // The bare write, as a tool without a vault would do it.
    auto t0 = Relogio::now();
    base::rodar(ArquivoAtomico::gravarBytes(editado.string(), novo));
    puro.v.push_back(ms(Relogio::now() - t0));
    base::rodar(ArquivoAtomico::gravarBytes(editado.string(), antigo));

    const std::string id = "turno-" + std::to_string(i);
    const auto antes = bytesNaPasta(raiz / "suporte");
    t0 = Relogio::now();
    OpcoesDeGuarda opcoes;
    opcoes.modoAntesPosix = 0644;
    auto turno = base::rodar(cofre.guardarAntes(std::nullopt, antigo, editado.string(), true, id, opcoes));
    base::rodar(ArquivoAtomico::gravarBytes(editado.string(), novo));
    cofre.guardarDepois(turno, editado.string(), novo);
    const double total = ms(Relogio::now() - t0);
    comCofre.v.push_back(total);
    acrescimo.v.push_back(total - puro.v.back());
    escritos.v.push_back(static_cast<double>(bytesNaPasta(raiz / "suporte") - antes));

    t0 = Relogio::now();
    auto r = base::rodar(cofre.restaurar(turno, &projeto));
    desfazer.v.push_back(ms(Relogio::now() - t0));
    if (!r.concluiu() || r.restaurados.size() != 1) {
      std::printf("undo failed: %s\n", r.falhas.empty() ? "conflict" : r.falhas[0].c_str());
      return 1;
    }
  }
  std::string final;
  {
    std::ifstream f(editado, std::ios::binary);
    final.assign(std::istreambuf_iterator<char>(f), {});
  }
  const double tamanho = static_cast<double>(kib * 1024);
  std::printf("edited file: %zu bytes; runs: %d; undo restored every byte: %s\n", kib * 1024, rodadas,
              final == original ? "yes" : "NO");
  std::printf("vault bytes per edit: median %.0f (%.2fx the file), worst %.0f (%.2fx)\n", escritos.mediana(),
              escritos.mediana() / tamanho, escritos.pior(), escritos.pior() / tamanho);
  std::printf("bare atomic write: median %.2f ms, worst %.2f ms\n", puro.mediana(), puro.pior());
  std::printf("edit with the vault: median %.2f ms, worst %.2f ms (added: median %.2f ms, worst %.2f ms)\n",
              comCofre.mediana(), comCofre.pior(), acrescimo.mediana(), acrescimo.pior());
  std::printf("undo of the turn: median %.2f ms, worst %.2f ms\n", desfazer.mediana(), desfazer.pior());
  fs::remove_all(raiz);
  return final == original ? 0 : 1;
}
