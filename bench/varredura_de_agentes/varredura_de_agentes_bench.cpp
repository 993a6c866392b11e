// A local scan for agent files: 20 folders of 20 sub-folders (420 in all)
// holding 20,000 files, a rule file in every fourth folder and an agent
// definition in a few. Beside it, in the same run, `find` over the tree and
// `cat` of the very files the scan read. Goal: the scan within 2× of them.
#include <glib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "agentes_encontrados/descoberta.hpp"
#include "agentes_encontrados/leitores.hpp"
#include "base/tarefa.hpp"
#include "bench/comum/figura.hpp"
#include "bench/comum/pasta.hpp"
#include "core/permissoes/permissoes.hpp"
#include "data/preferencias/store.hpp"

using Relogio = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

double msDesde(Relogio::time_point t0) {
  return std::chrono::duration<double, std::milli>(Relogio::now() - t0).count();
}

std::vector<std::string> montarArvore(const fs::path& raiz) {
  std::vector<std::string> lidos;
  int arquivos = 0, pasta = 0;
  for (int a = 0; a < 20; ++a) {
    for (int b = -1; b < 20; ++b) {
      const fs::path p =
          b < 0 ? raiz / ("m" + std::to_string(a)) : raiz / ("m" + std::to_string(a)) / ("s" + std::to_string(b));
      fs::create_directories(p);
      const int n = pasta++ < 400 ? 50 : 0;
      for (int i = 0; i < n && arquivos < 20000; ++i, ++arquivos)
        bancada::escrever(p / ("f" + std::to_string(i) + ".c"), "int x = " + std::to_string(i) + ";\n");
      if (pasta % 4 == 0) {
        bancada::escrever(p / "AGENTS.md", "# Regras\nResponda em português. api_key = abc\n");
        lidos.push_back((p / "AGENTS.md").string());
      }
      if (pasta % 40 == 0) {
        fs::create_directories(p / ".claude/agents");
        bancada::escrever(p / ".claude/agents/rev.md", "---\nname: Revisor\ntools: Read\n---\nRevise.\n");
        lidos.push_back((p / ".claude/agents/rev.md").string());
      }
    }
  }
  return lidos;
}

double referencia(const fs::path& raiz, const std::vector<std::string>& lidos) {
  std::string cat = "cat";
  for (const auto& l : lidos) cat += " '" + l + "'";
  const std::string comando =
      "find '" + raiz.string() + "' -maxdepth 4 -not -name '.*' > /dev/null && " + cat + " > /dev/null";
  const auto t0 = Relogio::now();
  if (std::system(comando.c_str()) != 0) std::fprintf(stderr, "find or cat failed\n");
  return msDesde(t0);
}

} // namespace

int main() {
  char* pasta = g_dir_make_tmp("varredura-bench-XXXXXX", nullptr);
  const fs::path base = fs::canonical(pasta);
  g_free(pasta);
  base::rodar(zerezi::Store::instance().init((base / "configuracoes.json").string()));
  zerezi::Permissoes::instance().usar(zerezi::Store::instance());
  zerezi::Permissoes::instance().carregar();
  const fs::path raiz = base / "arvore";
  const auto lidos = montarArvore(raiz);

  bancada::Figura varredura, comandos;
  std::size_t agentes = 0;
  bool parcial = false;
  for (int rodada = 0; rodada < 5; ++rodada) {
    zerezi::Projeto p;
    p.nome = "arvore";
    p.caminho = raiz.string();
    zerezi::DescobertaDeAgentes d(std::make_shared<zerezi::LeitorLocalDeAgentes>(raiz.string()), p, true, {});
    const auto t0 = Relogio::now();
    const auto r = base::rodar(d.buscar());
    varredura.somar(msDesde(t0));
    agentes = r.agentes.size();
    parcial = r.parcial;
    comandos.somar(referencia(raiz, lidos));
  }
  const double a = varredura.mediana(), b = comandos.mediana();
  std::printf(
      "local scan (420 folders, 20,000 files, %zu entries%s) %8.1f ms   find + cat %8.1f ms   ratio %.2f× (goal "
      "≤ 2×)\n",
      agentes, parcial ? ", partial" : "", a, b, a / b);
  std::error_code e;
  fs::remove_all(base, e);
  return 0;
}
