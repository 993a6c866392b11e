// The project index over a generated tree of 20,000 files, as a coding turn
// asks for it. Reports, as the median and worst of the runs:
//   - the first map (no index file, no map in memory), its peak memory;
//   - the map after one file changed and a tool reported it (goal < 50 ms);
//   - the map after one file changed unreported, once the map in memory has
//     expired (found by its size and time);
//   - the context block and folders for one request, as a turn asks them;
//   - the longest main-loop gap meanwhile (the work is on a worker).
// Two trees: a project whose sources are 4,000 files beside 16,000 under
// node_modules/ and build/, and one of 20,000 sources (the index stops at
// 5,000).
//
// Run: build/bench/indice_de_projeto/indice_de_projeto_bench [runs, default 5]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <glib.h>

#include "base/tarefa.hpp"
#include "bench/comum/figura.hpp"
#include "bench/comum/sonda.hpp"
#include "core/inteligencia/inteligencia_projeto.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zerezi;
using Relogio = std::chrono::steady_clock;

double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A source file of about 1.5 KB with imports, classes and functions.
std::string fonte(int i) {
  std::string s;
  s += "import { Servico" + std::to_string(i % 97) + " } from './servico_" + std::to_string(i % 97) + "';\n";
  s += "import express from 'express';\n\n";
  s += "export class Componente" + std::to_string(i) + " {\n";
  for (int f = 0; f < 12; ++f) {
    s += "  metodo" + std::to_string(f) + "(valor: number): number {\n";
    s += "    return valor * " + std::to_string(f + i) + "; // cálculo\n  }\n";
  }
  s += "}\n\nexport function ajudar" + std::to_string(i) + "(x) { return x; }\n";
  s += "export const somar" + std::to_string(i) + " = (a, b) => a + b;\n";
  return s;
}

void escrever(const fs::path& p, const std::string& texto) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << texto;
}

// 20,000 files; `fontes` of them are sources spread over 100 folders, the
// rest go under node_modules/ and build/.
void gerar(const fs::path& raiz, int fontes) {
  escrever(raiz / "package.json", R"({"scripts":{"test":"jest","build":"tsc"},"dependencies":{"express":"4"}})");
  escrever(raiz / ".gitignore", "*.log\ncoverage/\n");
  for (int i = 0; i < fontes; ++i)
    escrever(raiz / "src" / ("modulo_" + std::to_string(i % 100)) / ("componente_" + std::to_string(i) + ".ts"), fonte(i));
  for (int i = fontes; i < 20000; ++i) {
    const char* onde = i % 2 ? "node_modules" : "build";
    escrever(raiz / onde / ("pacote_" + std::to_string(i % 200)) / ("f_" + std::to_string(i) + ".js"), fonte(i));
  }
}

long picoKb() {
  std::ifstream f("/proc/self/status");
  std::string linha;
  while (std::getline(f, linha))
    if (linha.rfind("VmHWM:", 0) == 0) return std::atol(linha.c_str() + 6);
  return 0;
}
long residenteKb() {
  std::ifstream f("/proc/self/status");
  std::string linha;
  while (std::getline(f, linha))
    if (linha.rfind("VmRSS:", 0) == 0) return std::atol(linha.c_str() + 6);
  return 0;
}
// The peak goes back to what is resident now.
void zerarPico() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Medida {
  double ms = 0;
  double maiorLacuna = 0;
};

Medida medir(InteligenciaProjeto& indice, const Projeto& p) {
  auto ultima = Relogio::now();
  double lacuna = 0;
  bancada::Sonda sonda([&] {
    const auto agora = Relogio::now();
    lacuna = std::max(lacuna, ms(agora - ultima));
    ultima = agora;
    return true;
  });
  const auto inicio = Relogio::now();
  ultima = inicio;
  auto mapa = base::rodar(indice.mapear(p));
  const auto fim = Relogio::now();
  if (!mapa) std::abort();
  return {ms(fim - inicio), std::max(lacuna, ms(fim - ultima))};
}

void rodarCenario(const char* nome, int fontes, int runs, const fs::path& pasta) {
  const fs::path raiz = pasta / nome;
  const auto g0 = Relogio::now();
  gerar(raiz, fontes);
  // A project's files are on disk already, not waiting in the page cache.
  ::sync();
  std::printf("\n%s: %d sources among 20000 files (generated in %.0f ms)\n", nome, fontes, ms(Relogio::now() - g0));

  Projeto p;
  p.nome = nome;
  p.caminho = raiz.string();
  bancada::Figura primeiro, reportado, percebido, lacuna, contexto;
  std::size_t tamanhoDoBloco = 0;
  long picoPrimeiro = 0, picoIncremental = 0, residenteFinal = 0;
  std::size_t arquivos = 0;
  bool truncado = false;
  for (int r = 0; r < runs; ++r) {
    InteligenciaProjeto indice;
    indice.pastaDosIndicesFixa = (pasta / "indices").string();
    auto agora = InteligenciaProjeto::Relogio::now();
    indice.agora = [&] { return agora; };
    std::error_code e;
    fs::remove_all(indice.pastaDosIndicesFixa, e);

    const long antes = residenteKb();
    zerarPico();
    const Medida m1 = medir(indice, p);
    primeiro.somar(m1.ms);
    lacuna.somar(m1.maiorLacuna);
    picoPrimeiro = std::max(picoPrimeiro, picoKb() - antes);
    const auto& mapa = *indice.mapasEmMemoria.begin()->second.mapa;
    arquivos = mapa.arquivos.size();
    truncado = mapa.truncado;

    // One file written by a tool, which reports it.
    const fs::path alvo = raiz / "src" / "modulo_1" / "componente_1.ts";
    escrever(alvo, fonte(1) + "// editado " + std::to_string(r) + "\n");
    indice.invalidar(p, alvo.string());
    const long antes2 = residenteKb();
    zerarPico();
    const Medida m2 = medir(indice, p);
    reportado.somar(m2.ms);
    lacuna.somar(m2.maiorLacuna);
    picoIncremental = std::max(picoIncremental, picoKb() - antes2);

    // One file changed behind the index's back, seen once memory expired.
    escrever(raiz / "src" / "modulo_2" / "componente_2.ts", fonte(2) + "// outro " + std::to_string(r) + "\n");
    agora += std::chrono::seconds(121);
    const Medida m3 = medir(indice, p);
    percebido.somar(m3.ms);
    lacuna.somar(m3.maiorLacuna);
    if (indice.construcoes.begin()->second.lidos != 1)
      std::fprintf(stderr, "expected one file read again, not %zu (kept %zu)\n", indice.construcoes.begin()->second.lidos, indice.construcoes.begin()->second.mantidos);
    residenteFinal = residenteKb();

    // What a turn does with the map: the block and the folders for one request.
    const auto& atual = *indice.mapasEmMemoria.begin()->second.mapa;
    const auto c0 = Relogio::now();
    const std::string bloco = atual.contextoPara("corrija o metodo3 do Componente12 e rode os testes de servico_4");
    const auto pastas = atual.diretoriosRelevantes("corrija o metodo3 do Componente12 e rode os testes de servico_4");
    contexto.somar(ms(Relogio::now() - c0));
    tamanhoDoBloco = bloco.size();
    (void)pastas;
  }
  std::printf("  map: %zu files%s, index file %.0f KiB\n", arquivos, truncado ? " (truncated)" : "",
              static_cast<double>(fs::file_size(fs::directory_iterator(pasta / "indices")->path())) / 1024.0);
  std::printf("  first map:                      median %7.1f ms, worst %7.1f ms, peak +%ld KiB\n",
              primeiro.mediana(), primeiro.pior(), picoPrimeiro);
  std::printf("  one file changed, reported:     median %7.1f ms, worst %7.1f ms, peak +%ld KiB\n",
              reportado.mediana(), reportado.pior(), picoIncremental);
  std::printf("  one file changed, unreported:   median %7.1f ms, worst %7.1f ms\n", percebido.mediana(),
              percebido.pior());
  std::printf("  context block and folders:      median %7.1f ms, worst %7.1f ms (%zu bytes)\n", contexto.mediana(),
              contexto.pior(), tamanhoDoBloco);
  std::printf("  longest main-loop gap:          %.1f ms; resident at the end %ld KiB\n", lacuna.pior(),
              residenteFinal);
}

} // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  gchar* d = g_dir_make_tmp("zerezi-indice-bench-XXXXXX", nullptr);
  const fs::path pasta = d;
  g_free(d);
  std::printf("project index, %d runs\n", runs);
  rodarCenario("projeto", 4000, runs, pasta);
  std::error_code e;
  fs::remove_all(pasta / "indices", e);
  rodarCenario("so_fontes", 20000, runs, pasta);
  fs::remove_all(pasta, e);
  return 0;
}
