// Shares a temporary folder holding one file, pairs this process's client with
// the server over loopback and reads the file whole, five times. Prints the
// median and worst time, the throughput and the peak resident memory before
// and after the reads (the client holds the whole file once it has arrived,
// so the growth above one file's size is what the two sides add).
//
// Run: build/bench/pasta_rede/pasta_rede_bench [megabytes, default 50]
#include <glib.h>
#include <glib/gstdio.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/tarefa.hpp"
#include "bench/comum/figura.hpp"
#include "core/pasta_rede/servidor_de_pasta.hpp"
#include "core/projetos/cliente_de_pasta.hpp"
#include "data/preferencias/store.hpp"

namespace {

using Relogio = std::chrono::steady_clock;

long picoKb() {
  std::ifstream f("/proc/self/status");
  std::string linha;
  while (std::getline(f, linha))
    if (linha.rfind("VmHWM:", 0) == 0) return std::strtol(linha.c_str() + 6, nullptr, 10);
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  const std::size_t mb = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 50;
  namespace fs = std::filesystem;
  char* t = g_dir_make_tmp("pasta-rede-bench-XXXXXX", nullptr);
  const fs::path base(t);
  g_free(t);
  base::rodar(zerezi::Store::instance().init((base / "configuracoes.json").string()));
  const fs::path pasta = base / "compartilhada";
  fs::create_directories(pasta);
  {
    std::ofstream f(pasta / "grande.bin", std::ios::binary);
    std::string bloco(1 << 20, '\0');
    for (std::size_t i = 0; i < bloco.size(); ++i) bloco[i] = static_cast<char>((i * 131) & 0xff);
    for (std::size_t i = 0; i < mb; ++i) f.write(bloco.data(), static_cast<std::streamsize>(bloco.size()));
  }

  auto& servidor = zerezi::ServidorDePasta::instance();
  servidor.portaDeProcura = 0;
  const std::string codigo = servidor.ligar(pasta.string());
  auto par = base::rodar(zerezi::ClienteDePasta::parear(codigo, "127.0.0.1", servidor.porta()));
  const long antes = picoKb();

  bancada::Figura tempo;
  for (int i = 0; i < 5; ++i) {
    const auto inicio = Relogio::now();
    zerezi::OpcoesDeLeituraDaPasta opcoes;
    opcoes.prazoLeitura = std::chrono::minutes(5);
    const auto bytes = base::rodar(par.cliente->lerBytes("grande.bin", opcoes));
    tempo.somar(std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count());
    if (bytes.size() != mb << 20) {
      std::fprintf(stderr, "read %zu bytes, expected %zu\n", bytes.size(), mb << 20);
      return 1;
    }
  }
  const long depois = picoKb();
  const double mediana = tempo.mediana();
  std::printf("LAN folder read of %zu MB over loopback: median %.1f ms, worst %.1f ms, %.0f MB/s\n", mb, mediana,
              tempo.pior(), static_cast<double>(mb) / (mediana / 1000.0));
  std::printf("peak RSS: %.1f MB before the reads, %.1f MB after (file %zu MB)\n", antes / 1024.0, depois / 1024.0, mb);
  par.cliente->fechar();
  servidor.desligar();
  std::error_code ec;
  fs::remove_all(base, ec);
  return 0;
}
