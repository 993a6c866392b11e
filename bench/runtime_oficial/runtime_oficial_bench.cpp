// What the turn of an installed coding-agent tool costs the application: a
// stand-in `codex` on PATH prints recorded lines of its `exec --json` format.
// Reports, as the median of the runs: the throughput of reading 10 MB of
// output through the turn and the longest gap of the main loop meanwhile
// (goal < 16 ms); the time from the turn's start to its first text beside
// the same tool's own start to its first line, and their difference.
//
// Run: build/bench/runtime_oficial/runtime_oficial_bench [MB, default 10] [runs, default 3]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "bench/comum/figura.hpp"
#include "bench/comum/sonda.hpp"
#include "core/oficial/processo/grupo_runtime_posix.hpp"
#include "core/oficial/turno/turno_runtime_oficial.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/transportes/llm_transport.hpp"
#include "llm/transportes/registry.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zerezi;
using Relogio = std::chrono::steady_clock;

double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void escreverArquivo(const fs::path& p, const std::string& texto, fs::perms modo = fs::perms::owner_read | fs::perms::owner_write) {
  std::ofstream(p, std::ios::binary) << texto;
  fs::permissions(p, modo);
}

struct Leitura {
  std::size_t bytes = 0;
  double primeiroMs = -1;
};

base::Tarefa<Leitura> drenar(base::Fluxo<LlmEvent> f, Relogio::time_point inicio) {
  Leitura l;
  while (auto e = co_await f.proximo()) {
    if (e->tipo == "delta") {
      if (l.primeiroMs < 0) l.primeiroMs = ms(Relogio::now() - inicio);
      l.bytes += e->texto.size();
    }
    if (e->tipo == "error") std::fprintf(stderr, "erro: %s\n", e->erro->c_str());
  }
  co_return l;
}

base::Tarefa<double> primeiraLinhaDireta(std::string programa) {
  const auto inicio = Relogio::now();
  GrupoRuntimePosix::Inicio i;
  i.programa = std::move(programa);
  i.argumentos = {"exec", "--json", "-"};
  i.entrada = "oi";
  auto g = GrupoRuntimePosix::iniciar(i);
  auto linha = co_await g->proximaLinha();
  const double r = ms(Relogio::now() - inicio);
  while (linha) linha = co_await g->proximaLinha();
  co_await g->aguardarSaida();
  co_return r;
}

} // namespace

int main(int argc, char** argv) {
  const int mb = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  const int rodadas = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  char* tmp = g_dir_make_tmp("runtime-oficial-bench-XXXXXX", nullptr);
  const fs::path raiz = tmp;
  g_free(tmp);
  const fs::path bin = raiz / "bin";
  fs::create_directories(bin);

  // Recorded output: answer messages and finished commands, about 1 KB a line.
  std::string saida;
  const std::string palavras(900, 'x');
  for (int n = 0; saida.size() < std::size_t(mb) * 1024 * 1024; ++n) {
    nlohmann::json item;
    if (n % 10 == 9) {
      item = {{"type", "item.completed"},
              {"item", {{"type", "command_execution"}, {"command", "ls"}, {"aggregated_output", palavras}, {"exit_code", 0}}}};
    } else {
      item = {{"type", "item.completed"}, {"item", {{"type", "agent_message"}, {"text", std::to_string(n) + palavras}}}};
    }
    saida += item.dump() + "\n";
  }
  escreverArquivo(raiz / "saida.jsonl", saida);
  escreverArquivo(raiz / "uma.jsonl", R"({"type":"item.completed","item":{"type":"agent_message","text":"oi"}})" "\n");
  const std::string modo = "#!/bin/sh\ncat > /dev/null\nexec cat \"$ZEREZI_BENCH_SAIDA\"\n";
  escreverArquivo(bin / "codex", modo, fs::perms::owner_all);
  setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
  setenv("HOME", raiz.c_str(), 1);
  runtime_oficial::instalarTurnoDoRuntimeOficial();

  ProviderProfile perfil("oficial-codex");
  perfil.access = ProviderAccess::contaOficial;
  perfil.runtimeId = "codex";
  auto transporte = registry::transportFor(perfil);
  auto turno = [&] {
    std::vector<OutMessage> m;
    m.emplace_back("user", "oi");
    return transporte->chat("", std::move(m), "auto", ChatOptions{}, perfil);
  };

  bancada::Figura vazao, lacuna, primeiroTurno, primeiroDireto, diferenca;
  for (int r = 0; r < rodadas; ++r) {
    setenv("ZEREZI_BENCH_SAIDA", (raiz / "saida.jsonl").c_str(), 1);
    double maior = 0;
    auto anterior = Relogio::now();
    bancada::Sonda sonda([&] {
      const auto agora = Relogio::now();
      maior = std::max(maior, ms(agora - anterior));
      anterior = agora;
      return true;
    });
    const auto inicio = Relogio::now();
    const Leitura l = base::rodar(drenar(turno(), inicio));
    const double total = ms(Relogio::now() - inicio);
    vazao.somar(double(saida.size()) / (1024.0 * 1024.0) / (total / 1000.0));
    lacuna.somar(maior);
    if (l.bytes == 0) std::fprintf(stderr, "nenhum texto lido\n");

    setenv("ZEREZI_BENCH_SAIDA", (raiz / "uma.jsonl").c_str(), 1);
    const double direto = base::rodar(primeiraLinhaDireta((bin / "codex").string()));
    const Leitura u = base::rodar(drenar(turno(), Relogio::now()));
    primeiroDireto.somar(direto);
    primeiroTurno.somar(u.primeiroMs);
    diferenca.somar(u.primeiroMs - direto);
  }
  std::printf("saída lida: %d MB, %d rodadas\n", mb, rodadas);
  std::printf("vazão: %.1f MB/s (mediana)\n", vazao.mediana());
  std::printf("maior lacuna do laço principal: %.2f ms (mediana), %.2f ms (pior) — meta < 16 ms\n", lacuna.mediana(),
              lacuna.pior());
  std::printf("primeiro texto do turno: %.2f ms; primeira linha da própria ferramenta: %.2f ms; sobrecarga: %.2f ms "
              "(medianas)\n",
              primeiroTurno.mediana(), primeiroDireto.mediana(), diferenca.mediana());
  std::error_code erro;
  fs::remove_all(raiz, erro);
  return 0;
}
