// An update package of a real size, in the same run: the updater's check,
// download and SHA-256 verification of a 200 MB package from the loopback
// update host, beside `curl -o` of the same file followed by `sha256sum`.
// Goals: at most 1.3 times the reference, anonymous memory growing by less
// than 32 MB, and no main-loop gap over 16 ms meanwhile.
//
// Run: build/bench/download_da_atualizacao/download_da_atualizacao_bench [MB, default 200]
#include <gio/gio.h>
#include <glib.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/desktop/updater.hpp"
#include "base/tarefa.hpp"
#include "bench/comum/programa.hpp"
#include "bench/comum/vigia_do_laco.hpp"
#include "llm/transportes/registry.hpp"
#include "rede/transporte_http.hpp"
#include "tests/fakes/atualizacoes_no_servico.hpp"

namespace {

using bancada::executar;
using bancada::VigiaDoLaco;

using namespace zerezi;
namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

constexpr double kMetaDoTempo = 1.3;
constexpr double kMetaDeMemoriaMb = 32;
constexpr double kMetaDoLacoMs = 16;
constexpr const char* kNome = "varnoque-zu-linux-x64.tar.gz";

double segundos(Relogio::duration d) { return std::chrono::duration<double>(d).count(); }

// Anonymous resident memory: a package held in memory would show here,
// the page cache of the file written would not.
double memoriaAnonimaMb() {
  std::ifstream in("/proc/self/status");
  std::string linha;
  while (std::getline(in, linha))
    if (linha.rfind("RssAnon:", 0) == 0) return std::atof(linha.c_str() + 8) / 1024.0;
  return 0;
}

// The update host runs on a thread and loop of its own, as a real server
// would be another process: the main loop measured is the client's alone.
class HostNumFio {
public:
  HostNumFio(const std::string& arquivo, const std::string& sha256, std::int64_t tamanho) {
    fio_ = std::thread([this, arquivo, sha256, tamanho] {
      GMainContext* ctx = g_main_context_new();
      g_main_context_push_thread_default(ctx);
      laco_ = g_main_loop_new(ctx, FALSE);
      {
        fakes::AtualizacoesNoServico host;
        host.pedaco = 1024 * 1024;
        const std::string url = host.publicarArquivo(kNome, arquivo);
        host.publicar(nlohmann::json{
            {"version_code", 900}, {"version_name", "9.0.0"}, {"url", url}, {"sha256", sha256}, {"tamanho", tamanho}}
                          .dump());
        {
          std::lock_guard<std::mutex> l(m_);
          endereco_ = host.endereco();
          pasta_ = host.pasta();
          chave_ = host.chavePublica();
          certificado_ = host.arquivoDoCertificado();
          url_ = url;
          pronto_ = true;
        }
        cv_.notify_all();
        g_main_loop_run(laco_);
      }
      g_main_loop_unref(laco_);
      g_main_context_pop_thread_default(ctx);
      g_main_context_unref(ctx);
    });
    std::unique_lock<std::mutex> l(m_);
    cv_.wait(l, [this] { return pronto_; });
  }
  ~HostNumFio() {
    g_main_loop_quit(laco_);
    fio_.join();
  }
  std::string endereco_, pasta_, chave_, certificado_, url_;

private:
  std::thread fio_;
  GMainLoop* laco_ = nullptr;
  std::mutex m_;
  std::condition_variable cv_;
  bool pronto_ = false;
};

} // namespace

int main(int argc, char** argv) {
  const std::int64_t mb = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  const std::int64_t tamanho = mb * 1024 * 1024;
  char* r = g_dir_make_tmp("download-da-atualizacao-bench-XXXXXX", nullptr);
  const std::string raiz = r;
  g_free(r);
  const std::string servido = raiz + "/servido.tar.gz";
  {
    // Bytes that do not compress or repeat, made quickly.
    std::ofstream out(servido, std::ios::binary);
    std::vector<std::uint64_t> bloco(1 << 17);
    std::uint64_t x = 0x9e3779b97f4a7c15ULL;
    for (std::int64_t escrito = 0; escrito < tamanho; escrito += static_cast<std::int64_t>(bloco.size() * 8)) {
      for (auto& v : bloco) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        v = x;
      }
      out.write(reinterpret_cast<const char*>(bloco.data()),
                static_cast<std::streamsize>(std::min<std::int64_t>(bloco.size() * 8, tamanho - escrito)));
    }
  }
  double tSha = 0;
  const auto saidaSha = executar({"sha256sum", servido}, &tSha);
  if (!saidaSha || saidaSha->size() < 64) {
    std::fprintf(stderr, "sha256sum failed\n");
    return 2;
  }
  const std::string digesto = saidaSha->substr(0, 64);

  HostNumFio host(servido, digesto, tamanho);
  int falhas = 0;

  // The reference: curl's download, then sha256sum of what it wrote.
  const std::string saidaCurl = raiz + "/curl.tar.gz";
  double tCurl = 0, tShaCurl = 0;
  const bool curlOk = executar({"curl", "-s", "--cacert", host.certificado_, "-o", saidaCurl, host.url_}, &tCurl) &&
                      executar({"sha256sum", saidaCurl}, &tShaCurl).value_or("").rfind(digesto, 0) == 0;
  std::error_code ec;
  fs::remove(saidaCurl, ec);
  if (!curlOk) {
    std::fprintf(stderr, "curl failed\n");
    return 2;
  }
  const double referencia = tCurl + tShaCurl;

  // The updater, on the main loop.
  g_setenv("XDG_DATA_HOME", raiz.c_str(), TRUE);
  Updater::instance().ancoras = {.host = host.endereco_, .pasta = host.pasta_, .chave = host.chave_, .autoridade = {}};
  const std::string certificado = host.certificado_;
  transporte::clienteHttp() = [certificado] {
    SoupSession* s = soup_session_new();
    if (GTlsDatabase* d = g_tls_file_database_new(certificado.c_str(), nullptr)) {
      soup_session_set_tls_database(s, d);
      g_object_unref(d);
    }
    return s;
  };
  registry::guardarVersao({"1.0.0", "100"});
  auto& u = Updater::instance();
  u.espacoLivre = [](std::string) -> base::Tarefa<std::optional<std::int64_t>> { co_return std::nullopt; };
  // The process's first TLS connection loads the TLS backend and its trust
  // store on the loop; the application has done that long before an update.
  (void)base::rodar(u._manifesto());
  const double memoriaAntes = memoriaAnonimaMb();
  double maiorMs = 0;
  const auto t0 = Relogio::now();
  {
    VigiaDoLaco vigia;
    base::rodar(u.verificarEBaixar());
    maiorMs = vigia.maiorMs();
  }
  const double tAtualizador = segundos(Relogio::now() - t0);
  const double crescimento = memoriaAnonimaMb() - memoriaAntes;
  if (u.fase != UpdateFase::pronto) {
    std::fprintf(stderr, "the updater did not finish: %s\n", u.erro.value_or("").c_str());
    return 2;
  }

  const double razao = tAtualizador / referencia;
  std::printf("package: %lld MB\n", static_cast<long long>(mb));
  std::printf("reference: curl %.2f s + sha256sum %.2f s = %.2f s\n", tCurl, tShaCurl, referencia);
  std::printf("updater: %.2f s (check, download, verification) = %.2fx (goal <= %.1fx)\n", tAtualizador, razao,
              kMetaDoTempo);
  std::printf("anonymous memory growth: %.1f MB (goal < %.0f MB)\n", crescimento, kMetaDeMemoriaMb);
  std::printf("longest main-loop gap: %.1f ms (goal <= %.0f ms)\n", maiorMs, kMetaDoLacoMs);
  falhas += razao > kMetaDoTempo;
  falhas += crescimento >= kMetaDeMemoriaMb;
  falhas += maiorMs > kMetaDoLacoMs;
  fs::remove_all(raiz, ec);
  return falhas == 0 ? 0 : 1;
}
