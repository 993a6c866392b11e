// validar_projeto against a project whose validator is a fake npm running a
// script that sleeps about 200 ms. Reports, over the runs:
//   - the whole tool call through the executor (validators found in the
//     index or the manifests, the command gate, the run in the terminal);
//   - the same command typed into the same terminal, in the same run;
//   - the command alone, started without any terminal;
// and the overhead of the call over the validator's own run.
//
// Run: build/bench/validar_projeto/validar_projeto_bench [runs, default 20]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <glib.h>
#include <glib/gstdio.h>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "bench/comum/figura.hpp"
#include "core/ferramentas/comando/validar_projeto.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/terminal/terminal.hpp"
#include "data/preferencias/store.hpp"

namespace {

using Relogio = std::chrono::steady_clock;
double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void escrever(const std::string& caminho, const std::string& texto, bool executavel = false) {
  std::ofstream(caminho) << texto;
  if (executavel) g_chmod(caminho.c_str(), 0755);
}

} // namespace

int main(int argc, char** argv) {
  using namespace zerezi;
  const int rodadas = argc > 1 ? std::atoi(argv[1]) : 20;
  char* t = g_dir_make_tmp("validar-bench-XXXXXX", nullptr);
  const std::string raiz = t;
  g_free(t);
  const std::string projeto = raiz + "/projeto", bin = raiz + "/bin";
  g_mkdir_with_parents((projeto + "/scripts").c_str(), 0700);
  g_mkdir_with_parents(bin.c_str(), 0700);
  escrever(bin + "/npm", "#!/bin/sh\n[ \"$1\" = run ] || exit 2\nexec sh \"./scripts/$2.sh\"\n", true);
  escrever(projeto + "/package.json", R"({"scripts": {"test": "sh scripts/test.sh"}})");
  escrever(projeto + "/scripts/test.sh", "sleep 0.2; echo 12 passaram\n");
  g_setenv("PATH", (bin + ":" + (g_getenv("PATH") ? g_getenv("PATH") : "")).c_str(), TRUE);
  g_setenv("XDG_DATA_HOME", (raiz + "/dados").c_str(), TRUE);
  g_setenv("SHELL", "/bin/sh", TRUE);
  g_setenv("PS1", "$ ", TRUE);
  g_unsetenv("ENV");

  base::rodar(Store::instance().init(raiz + "/configuracoes.json"));
  Permissoes::instance().carregar();
  base::rodar(Permissoes::instance().definir(Capacidade::terminalLocal, Permissao::permitir));
  base::rodar(Permissoes::instance().definir(Capacidade::arquivos, Permissao::permitir));
  registrarFerramentaDeValidacao();

  const Projeto p{.nome = "projeto", .caminho = projeto};
  auto validar = [&] {
    PedidoFerramenta pedido{"v", "validar_projeto", ValorJson(nlohmann::ordered_json::object()), false, {}};
    return base::rodar(Ferramentas::instance().atender(std::move(pedido), {.conversaId = "bancada", .projeto = p}));
  };
  // One call first: the shell opens and the index is built outside the figures.
  if (!validar().ok) {
    std::fprintf(stderr, "a validação falhou\n");
    return 1;
  }

  bancada::Figura chamada, noTerminal, sozinho;
  for (int i = 0; i < rodadas; ++i) {
    const auto t0 = Relogio::now();
    const auto r = validar();
    chamada.somar(ms(Relogio::now() - t0));
    if (!r.ok) return 1;

    const auto t1 = Relogio::now();
    const auto s = base::rodar(Terminais::instance().de("bancada").rodar("npm run test", projeto));
    noTerminal.somar(ms(Relogio::now() - t1));
    if (!s || !s->deuCerto()) return 1;

    const auto t2 = Relogio::now();
    int status = 0;
    const char* args[] = {"npm", "run", "test", nullptr};
    const auto flags = GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL);
    if (!g_spawn_sync(projeto.c_str(), const_cast<char**>(args), nullptr, flags, nullptr, nullptr, nullptr, nullptr,
                      &status, nullptr))
      return 1;
    sozinho.somar(ms(Relogio::now() - t2));
  }

  const double c = chamada.mediana(), n = noTerminal.mediana(), s = sozinho.mediana();
  std::printf("validar_projeto com um validador de ~200 ms, %d chamadas\n", rodadas);
  std::printf("  chamada inteira        mediana %7.2f ms   pior %7.2f ms\n", c, chamada.pior());
  std::printf("  o comando no terminal  mediana %7.2f ms   pior %7.2f ms\n", n, noTerminal.pior());
  std::printf("  o comando sozinho      mediana %7.2f ms   pior %7.2f ms\n", s, sozinho.pior());
  std::printf("  sobrecarga da ferramenta sobre o terminal %.2f ms, sobre o comando sozinho %.2f ms\n", c - n, c - s);
  base::rodar(Terminais::instance().fecharTodos());
  std::filesystem::remove_all(raiz);
  return 0;
}
