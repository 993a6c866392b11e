// The language-server client. Reports, as the median and worst of the runs:
//   - the first diagnostics of a C file with an error through the client
//     (start, initialize, open, first publication, shutdown), next to
//     `clangd --check` on the same file in the same run (goal: the
//     client's overhead under 20 %);
//   - the messages per second the client parses from a scripted server
//     that floods notifications before the publication it waits for;
//   - the longest main-loop gap meanwhile (the session is on a worker).
//
// Run: build/bench/lsp/lsp_bench [runs, default 3] [notifications, default 200000]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <glib.h>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "bench/comum/figura.hpp"
#include "bench/comum/sonda.hpp"
#include "core/inteligencia/lsp.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zerezi;
using Relogio = std::chrono::steady_clock;

double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void escrever(const fs::path& p, const std::string& texto) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << texto;
}

// About 400 lines of C over the standard headers, one undeclared name.
std::string fonteC() {
  std::string s = "#include <stdio.h>\n#include <stdlib.h>\n#include <string.h>\n\n";
  for (int i = 0; i < 60; ++i) {
    const std::string n = std::to_string(i);
    s += "static int soma" + n + "(const int *v, size_t n) {\n  int t = 0;\n";
    s += "  for (size_t i = 0; i < n; ++i) t += v[i] * " + n + ";\n  return t;\n}\n\n";
  }
  s += "int main(void) {\n  int v[3] = {1, 2, 3};\n  printf(\"%d\\n\", soma1(v, 3) + desconhecido);\n  return 0;\n}\n";
  return s;
}

struct Medida {
  double ms = 0;
  double maiorLacuna = 0;
  std::size_t diagnosticos = 0;
};

Medida diagnosticar(const std::string& arquivo, const std::string& raiz) {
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
  const auto r = base::rodar(Lsp::instance().diagnosticar(arquivo, raiz));
  const auto fim = Relogio::now();
  return {ms(fim - inicio), std::max(lacuna, ms(fim - ultima)), r.dados.json().size()};
}

double clangdCheck(const std::string& clangd, const std::string& arquivo, const std::string& pasta) {
  const std::string alvo = "--check=" + arquivo;
  // Features are tried on one line only: the check is then mostly the parse.
  const char* argv[] = {clangd.c_str(), alvo.c_str(), "--check-lines=1", nullptr};
  const auto inicio = Relogio::now();
  gint estado = -1;
  if (!g_spawn_sync(pasta.c_str(), const_cast<gchar**>(argv), nullptr,
                    GSpawnFlags(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL), nullptr, nullptr, nullptr,
                    nullptr, &estado, nullptr))
    std::abort();
  return ms(Relogio::now() - inicio);
}

// Reads the flood the bench wrote (a file read is quick next to the
// parsing) and writes it at once after didOpen: what is timed is the
// client's reading.
constexpr const char* kServidorDeEnxurrada = R"(#!/usr/bin/python3
import sys, json
enxurrada = open(sys.argv[1], "rb").read()
saida = sys.stdout.buffer
def quadro(m):
    c = json.dumps(m).encode()
    return b"Content-Length: " + str(len(c)).encode() + b"\r\n\r\n" + c
def ler():
    tam = 0
    while True:
        l = sys.stdin.buffer.readline()
        if not l: sys.exit(0)
        if l in (b"\r\n", b"\n"): break
        if l.lower().startswith(b"content-length:"): tam = int(l.split(b":")[1])
    return json.loads(sys.stdin.buffer.read(tam))
while True:
    m = ler()
    if m.get("method") == "initialize":
        saida.write(quadro({"jsonrpc": "2.0", "id": m["id"], "result": {"capabilities": {}}}))
    elif m.get("method") == "textDocument/didOpen":
        uri = m["params"]["textDocument"]["uri"]
        saida.write(enxurrada + quadro({"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics",
                                        "params": {"uri": uri, "diagnostics": []}}))
    elif m.get("method") == "shutdown":
        saida.write(quadro({"jsonrpc": "2.0", "id": m["id"], "result": None}))
    saida.flush()
)";

std::string quadro(const std::string& corpo) {
  return "Content-Length: " + std::to_string(corpo.size()) + "\r\n\r\n" + corpo;
}

// Half log messages, half diagnostics of another file, as a busy server sends.
std::string enxurrada(int n) {
  const std::string aviso = quadro(
      R"({"jsonrpc":"2.0","method":"window/logMessage","params":{"type":3,"message":"indexando arquivo 12345 de 99999 em /projeto/src/modulo"}})");
  const std::string outro = quadro(
      R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":"file:///outro.c","diagnostics":[{"range":{"start":{"line":1,"character":2},"end":{"line":1,"character":5}},"severity":2,"message":"variável não usada"}]}})");
  std::string r;
  r.reserve(static_cast<std::size_t>(n) * (aviso.size() + outro.size()) / 2 + 1);
  for (int i = 0; i < n; ++i) r += i % 2 ? aviso : outro;
  return r;
}

} // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const int mensagens = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200000;
  char* p = g_dir_make_tmp("lsp-bench-XXXXXX", nullptr);
  const fs::path pasta = fs::canonical(p);
  g_free(p);

  const auto clangd = Lsp::acharExecutavel("clangd");
  if (clangd) {
    const fs::path arquivo = pasta / "c" / "principal.c";
    escrever(arquivo, fonteC());
    bancada::Figura cliente, check, lacuna;
    std::size_t achados = 0;
    for (int r = 0; r < runs; ++r) {
      check.somar(clangdCheck(*clangd, arquivo.string(), arquivo.parent_path().string()));
      const auto m = diagnosticar(arquivo.string(), arquivo.parent_path().string());
      cliente.somar(m.ms);
      lacuna.somar(m.maiorLacuna);
      achados = m.diagnosticos;
    }
    const double c = cliente.mediana(), k = check.mediana();
    std::printf("first diagnostics of a C file (%zu found), %d runs:\n", achados, runs);
    std::printf("  through the client:   median %7.1f ms, worst %7.1f ms\n", c, cliente.pior());
    std::printf("  clangd --check:       median %7.1f ms, worst %7.1f ms\n", k, check.pior());
    std::printf("  client overhead:      %+.1f %% (goal under 20 %%)\n", k > 0 ? (c - k) / k * 100 : 0.0);
    std::printf("  longest main-loop gap: %.1f ms\n", lacuna.pior());
  } else {
    std::printf("clangd is not on PATH: the first-diagnostics comparison is skipped\n");
  }

  if (fs::exists("/usr/bin/python3")) {
    const fs::path servidor = pasta / "enxurrada";
    escrever(servidor, kServidorDeEnxurrada);
    fs::permissions(servidor, fs::perms::owner_all);
    escrever(pasta / "f" / "a.c", "int a;\n");
    // The script takes the flood's file as its argument: one wrapper each.
    auto comContagem = [&](int n) {
      const fs::path dados = pasta / ("enxurrada_" + std::to_string(n) + ".bin");
      escrever(dados, enxurrada(n));
      const fs::path w = pasta / ("enxurrada_" + std::to_string(n));
      escrever(w, "#!/bin/sh\nexec " + servidor.string() + " " + dados.string() + "\n");
      fs::permissions(w, fs::perms::owner_all);
      return w.string();
    };
    const std::string vazio = comContagem(0), cheio = comContagem(mensagens);
    const auto acharAntes = Lsp::acharExecutavel;
    bancada::Figura taxa, lacuna;
    for (int r = 0; r < runs; ++r) {
      Lsp::acharExecutavel = [&](const std::string& n) { return n == "clangd" ? std::optional(vazio) : std::nullopt; };
      const auto base = diagnosticar((pasta / "f" / "a.c").string(), (pasta / "f").string());
      Lsp::acharExecutavel = [&](const std::string& n) { return n == "clangd" ? std::optional(cheio) : std::nullopt; };
      const auto m = diagnosticar((pasta / "f" / "a.c").string(), (pasta / "f").string());
      const double s = std::max(0.001, (m.ms - base.ms) / 1000.0);
      taxa.somar(mensagens / s);
      lacuna.somar(m.maiorLacuna);
    }
    Lsp::acharExecutavel = acharAntes;
    std::printf("a server flooding %d notifications, %d runs:\n", mensagens, runs);
    std::printf("  messages parsed:      median %9.0f /s, slowest run %9.0f /s\n", taxa.mediana(),
                *std::min_element(taxa.v.begin(), taxa.v.end()));
    std::printf("  longest main-loop gap: %.1f ms\n", lacuna.pior());
  }
  fs::remove_all(pasta);
  return 0;
}
