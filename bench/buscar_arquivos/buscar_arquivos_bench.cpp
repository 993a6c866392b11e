// buscar_arquivos on a tree of 20,000 files (200 folders of 100 files of
// about 2 KB, under a few generated folders the search skips). Reports, over
// the runs, the median and worst of:
//   - the whole tool call through the executor (gate, listing, ripgrep, the
//     result for the model), for a text found 40 times (the whole tree is
//     read) and for one found on every file (ripgrep is stopped at 100 lines);
//   - ripgrep alone with the same arguments in the same folder;
//   - encontrar_arquivos with "**/*.md" on the same tree.
//
// Run: build/bench/buscar_arquivos/buscar_arquivos_bench [runs, default 15]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <glib.h>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "bench/comum/figura.hpp"
#include "core/ferramentas/arquivos/ferramentas_de_arquivo.hpp"
#include "core/ferramentas/busca/busca_de_arquivos.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/permissoes/permissoes.hpp"
#include "data/preferencias/store.hpp"

namespace {

using Relogio = std::chrono::steady_clock;
double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void arvore(const std::string& projeto) {
  std::string corpo;
  for (int l = 0; l < 40; ++l) corpo += "linha " + std::to_string(l) + " de texto comum do arquivo, palavra comum\n";
  for (int p = 0; p < 200; ++p) {
    const std::string pasta = projeto + "/src/m" + std::to_string(p / 20) + "/p" + std::to_string(p);
    std::filesystem::create_directories(pasta);
    for (int f = 0; f < 100; ++f) {
      std::ofstream out(pasta + "/f" + std::to_string(f) + (f % 10 == 0 ? ".md" : ".ts"));
      out << corpo;
      if (f == 7 && p % 5 == 0) out << "const agulhaRara = 1;\n";
    }
  }
  for (const char* gerada : {"node_modules/pacote", "build", ".git/objects"}) {
    std::filesystem::create_directories(projeto + "/" + gerada);
    for (int f = 0; f < 50; ++f) std::ofstream(projeto + "/" + gerada + "/g" + std::to_string(f) + ".ts") << corpo;
  }
}

} // namespace

int main(int argc, char** argv) {
  using namespace zerezi;
  const int rodadas = argc > 1 ? std::atoi(argv[1]) : 15;
  gchar* rg = g_find_program_in_path("rg");
  if (!rg) {
    std::fprintf(stderr, "ripgrep não está instalado\n");
    return 1;
  }
  g_free(rg);
  char* t = g_dir_make_tmp("busca-bench-XXXXXX", nullptr);
  const std::string raiz = t;
  g_free(t);
  const std::string projeto = raiz + "/projeto";
  arvore(projeto);
  g_setenv("XDG_DATA_HOME", (raiz + "/dados").c_str(), TRUE);
  base::rodar(Store::instance().init(raiz + "/configuracoes.json"));
  Permissoes::instance().carregar();
  base::rodar(Permissoes::instance().definir(Capacidade::arquivos, Permissao::permitir));
  registrarFerramentasDeArquivo();

  const Projeto p{.nome = "projeto", .caminho = projeto};
  auto chamar = [&](const char* ferramenta, nlohmann::ordered_json args) {
    PedidoFerramenta pedido{"b", ferramenta, ValorJson(std::move(args)), false, {}};
    return base::rodar(Ferramentas::instance().atender(std::move(pedido), {.conversaId = "bancada", .projeto = p}));
  };
  auto sozinho = [&](const std::string& texto) {
    PedidoDeBusca b;
    b.texto = texto;
    std::vector<std::string> argumentos{"rg"};
    for (auto& a : busca::argumentosDoRg(b)) argumentos.push_back(std::move(a));
    std::vector<char*> argv;
    for (auto& a : argumentos) argv.push_back(a.data());
    argv.push_back(nullptr);
    int status = 0;
    gchar* saida = nullptr;
    // Read through a pipe as the tool reads it: ripgrep takes shortcuts
    // when its output is /dev/null.
    const bool ok = g_spawn_sync(projeto.c_str(), argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &saida,
                                 nullptr, &status, nullptr) != 0;
    g_free(saida);
    return ok;
  };
  // Warm the file cache and check the answers once.
  const auto primeira = chamar("buscar_arquivos", {{"texto", "agulhaRara"}});
  const auto linhas = std::count(primeira.texto.begin(), primeira.texto.end(), '\n') + 1;
  if (!primeira.ok || linhas != 40) {
    std::fprintf(stderr, "busca inesperada (%ld linhas): %s\n", static_cast<long>(linhas), primeira.texto.substr(0, 300).c_str());
    return 1;
  }
  sozinho("agulhaRara");

  bancada::Figura rara, rgRara, comum, rgComum, encontrar;
  for (int i = 0; i < rodadas; ++i) {
    auto t0 = Relogio::now();
    if (!chamar("buscar_arquivos", {{"texto", "agulhaRara"}}).ok) return 1;
    rara.somar(ms(Relogio::now() - t0));
    t0 = Relogio::now();
    if (!sozinho("agulhaRara")) return 1;
    rgRara.somar(ms(Relogio::now() - t0));
    t0 = Relogio::now();
    if (!chamar("buscar_arquivos", {{"texto", "palavra comum"}}).ok) return 1;
    comum.somar(ms(Relogio::now() - t0));
    t0 = Relogio::now();
    if (!sozinho("palavra comum")) return 1;
    rgComum.somar(ms(Relogio::now() - t0));
    t0 = Relogio::now();
    if (!chamar("encontrar_arquivos", {{"padrao", "**/*.md"}}).ok) return 1;
    encontrar.somar(ms(Relogio::now() - t0));
  }
  const double r = rara.mediana(), rr = rgRara.mediana();
  std::printf("buscar_arquivos numa árvore de 20.000 arquivos, %d rodadas\n", rodadas);
  std::printf("  texto em 40 linhas      chamada mediana %7.2f ms (pior %7.2f)   rg sozinho %7.2f ms (pior %7.2f)   "
              "razão %.2f\n",
              r, rara.pior(), rr, rgRara.pior(), r / rr);
  std::printf("  texto em todo arquivo   chamada mediana %7.2f ms (pior %7.2f)   rg sozinho, sem limite, %7.2f ms\n",
              comum.mediana(), comum.pior(), rgComum.mediana());
  std::printf("encontrar_arquivos \"**/*.md\"  mediana %7.2f ms (pior %7.2f)\n", encontrar.mediana(), encontrar.pior());
  std::filesystem::remove_all(raiz);
  return 0;
}
