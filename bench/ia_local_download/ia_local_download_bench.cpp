// Model downloads at a real size, in the same run:
// (a) a 2 GiB file (made sparse) from nginx on loopback with the test CA,
//     through the models downloader (its SHA-256 check included), beside
//     `curl -o` of the same file; goal ≤ 1.2×, with no main-loop gap over
//     16 ms meanwhile;
// (b) resuming a 1 GiB ".part": the downloader's re-hash of what is already
//     on disk, beside `sha256sum` of the same file; goal ≤ 1.3×.
//
// Run: build/bench/ia_local_download/ia_local_download_bench [GiB for (a), default 2] [GiB for (b), default 1]
#include <gio/gio.h>
#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/tarefa.hpp"
#include "bench/comum/programa.hpp"
#include "bench/comum/vigia_do_laco.hpp"
#include "ia_local/baixador.hpp"
#include "ia_local/raizes_de_confianca.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/servidor_nginx_de_teste.hpp"

namespace {

using bancada::executar;
using bancada::VigiaDoLaco;

using namespace zerezi;
namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

constexpr std::int64_t kGiB = 1024LL * 1024 * 1024;
constexpr double kMetaDownload = 1.2;
constexpr double kMetaRehash = 1.3;
constexpr double kMetaDoLacoMs = 16;

double segundos(Relogio::duration d) { return std::chrono::duration<double>(d).count(); }

// Blocks on the loop between events, as the application does: a poll with
// a sleep would add its nap to every chunk.
bool girarAte(const std::function<bool()>& pronto, std::chrono::seconds limite) {
  return teste::esperarAte(pronto, limite);
}

std::optional<std::string> digestoDe(const std::string& arquivo, double* tempo = nullptr) {
  auto s = executar({"sha256sum", arquivo}, tempo);
  if (!s || s->size() < 64) return std::nullopt;
  return s->substr(0, 64);
}

void esparso(const std::string& caminho, std::int64_t tamanho) {
  fs::create_directories(fs::path(caminho).parent_path());
  teste::escreverArquivo(caminho, "");
  fs::resize_file(caminho, static_cast<std::uintmax_t>(tamanho));
}

std::unique_ptr<Baixador> novoBaixador(const teste::ServidorNginxDeTeste& nginx) {
  return std::make_unique<Baixador>(
      [](std::string) -> base::Tarefa<std::optional<std::int64_t>> { co_return std::nullopt; },
      [&nginx](const std::string&, const std::string& nome) { return nginx.endereco("/" + nome); });
}

} // namespace

int main(int argc, char** argv) {
  const std::int64_t gibA = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
  const std::int64_t gibB = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
  if (auto motivo = teste::ServidorNginxDeTeste::indisponivel()) {
    std::fprintf(stderr, "no nginx here: %s\n", motivo->c_str());
    return 2;
  }
  teste::ServidorNginxDeTeste nginx;
  ia_local::refazerContextoTlsIaLocal("", teste::lerArquivo(nginx.pasta() + "/cert.pem"));
  char* r = g_dir_make_tmp("ia-local-download-bench-XXXXXX", nullptr);
  const std::string raiz = r;
  g_free(r);
  int falhas = 0;

  // (a) the whole download, beside curl.
  const std::int64_t tamanhoA = gibA * kGiB;
  const std::string servido = nginx.pasta() + "/www/grande.gguf";
  esparso(servido, tamanhoA);
  // curl does not check the file: its time plus sha256sum's is the fair pair.
  double tShaA = 0;
  const auto digestoA = digestoDe(servido, &tShaA);
  if (!digestoA) {
    std::fprintf(stderr, "sha256sum failed\n");
    return 2;
  }
  double tCurl = 0;
  const std::string saidaCurl = raiz + "/curl.gguf";
  const bool curlOk =
      executar({"curl", "-s", "--cacert", nginx.pasta() + "/cert.pem", "-o", saidaCurl, nginx.endereco("/grande.gguf")},
               &tCurl)
          .has_value() &&
      fs::file_size(saidaCurl) == static_cast<std::uintmax_t>(tamanhoA);
  std::error_code ec;
  fs::remove(saidaCurl, ec);

  ModeloParaBaixar m;
  m.id = "grande";
  m.repo = "bancada/grande";
  m.arquivos = {{"grande.gguf", tamanhoA, *digestoA}};
  double tBaixador = 0;
  double lacoMs = 0;
  bool baixadorOk = false;
  {
    auto bp = novoBaixador(nginx);
    Baixador& b = *bp;
    VigiaDoLaco vigia;
    const auto t0 = Relogio::now();
    auto d = b.baixar(m, raiz + "/modelos");
    girarAte([&] { return !b.ocupado && d->estado != EstadoDoDownload::naFila; }, std::chrono::seconds(600));
    tBaixador = segundos(Relogio::now() - t0);
    lacoMs = vigia.maiorMs();
    baixadorOk = d->estado == EstadoDoDownload::concluido;
    if (!baixadorOk) std::fprintf(stderr, "download: %s (%s)\n", nomeDoEstado(d->estado), d->erro.c_str());
  }
  fs::remove_all(raiz + "/modelos", ec);
  fs::remove(servido, ec);
  if (!curlOk || !baixadorOk || lacoMs > kMetaDoLacoMs) ++falhas;

  // (b) the re-hash of a resumed ".part": a file one MiB longer than what is on disk.
  const std::int64_t noDisco = gibB * kGiB;
  const std::int64_t tamanhoB = noDisco + 1024 * 1024;
  const std::string servidoB = nginx.pasta() + "/www/retomado.gguf";
  esparso(servidoB, tamanhoB);
  const auto digestoB = digestoDe(servidoB);
  const std::string pasta = raiz + "/modelos/bancada/retomado";
  const std::string part = pasta + "/retomado.gguf.part";
  // A real file on disk, as a paused download leaves it (not sparse).
  fs::create_directories(pasta);
  executar({"dd", "if=/dev/zero", "of=" + part, "bs=16M", "count=" + std::to_string(noDisco / (16 * 1024 * 1024)),
            "status=none"});
  double tSha = 0;
  digestoDe(part, &tSha);

  ModeloParaBaixar mb;
  mb.id = "retomado";
  mb.repo = "bancada/retomado";
  mb.arquivos = {{"retomado.gguf", tamanhoB, digestoB.value_or("")}};
  double tRehash = 0;
  bool rehashOk = false;
  {
    auto bp = novoBaixador(nginx);
    Baixador& b = *bp;
    std::optional<Relogio::time_point> inicio, fim;
    b.adicionarOuvinte([&] {
      auto d = b.porId("retomado");
      if (!d) return;
      if (d->estado == EstadoDoDownload::conferindo && !inicio) inicio = Relogio::now();
      if (d->estado == EstadoDoDownload::baixando && inicio && !fim) fim = Relogio::now();
    });
    auto d = b.baixar(mb, raiz + "/modelos");
    girarAte([&] { return !b.ocupado && d->estado != EstadoDoDownload::naFila; }, std::chrono::seconds(600));
    rehashOk = d->estado == EstadoDoDownload::concluido && inicio && fim;
    if (rehashOk)
      tRehash = segundos(*fim - *inicio);
    else
      std::fprintf(stderr, "resume: %s (%s)\n", nomeDoEstado(d->estado), d->erro.c_str());
  }
  if (!rehashOk || !digestoB) ++falhas;
  fs::remove_all(raiz, ec);
  fs::remove(servidoB, ec);

  const double gb = static_cast<double>(tamanhoA) / kGiB;
  std::printf("(a) %.0f GiB do nginx no loopback (TLS, CA de teste)\n", gb);
  std::printf("    Baixador (com SHA-256):  %.2f s  (%.0f MB/s)\n", tBaixador, tamanhoA / 1048576.0 / tBaixador);
  std::printf("    curl -o:                 %.2f s  (%.0f MB/s)\n", tCurl, tamanhoA / 1048576.0 / tCurl);
  std::printf("    sha256sum do mesmo arquivo: %.2f s\n", tShaA);
  std::printf("    Baixador / curl: %.3f× (meta ≤ %.2f×)\n", tBaixador / std::max(1e-6, tCurl), kMetaDownload);
  std::printf("    Baixador / (curl + sha256sum): %.3f×\n", tBaixador / std::max(1e-6, tCurl + tShaA));
  std::printf("    maior pausa do laço principal: %.1f ms (meta ≤ %.0f ms)\n", lacoMs, kMetaDoLacoMs);
  std::printf("(b) retomada de um .part de %.0f GiB\n", static_cast<double>(noDisco) / kGiB);
  std::printf("    re-hash do Baixador:     %.2f s\n", tRehash);
  std::printf("    sha256sum:               %.2f s\n", tSha);
  std::printf("    Baixador / sha256sum: %.3f× (meta ≤ %.2f×)\n", tRehash / std::max(1e-6, tSha), kMetaRehash);
  return falhas == 0 ? 0 : 1;
}
