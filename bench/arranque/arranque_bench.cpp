// Starts the real bundle with an empty profile and with 10,000 conversations
// and reports the time to the first frame (the window is mapped then), to
// "aplicativo_pronto" in the local log, and the main process's memory (peak
// and idle RSS, and PSS) a few seconds after it became ready, with the
// preview unused; "previa" says whether the preview plug-in was in the process
// then. Each round of the empty profile starts from a new folder.
//
// Nothing in the application calls the preview channel yet, and no route from
// outside the process reaches it, so no round opens a preview.
//
// Run under an X server: xvfb-run -a build/bench/arranque/arranque_bench [build/bundle]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gio/gio.h>
#include <glib.h>

#include <chrono>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "data/banco/db.hpp"
#include "data/banco/sqlite.hpp"

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

namespace {

constexpr int kRodadas = 5;

double msDesde(Relogio::time_point t) { return std::chrono::duration<double, std::milli>(Relogio::now() - t).count(); }

bool janelaMapeada(Display* d, long pid) {
  XSync(d, False);
  Window raiz, pai, *filhos = nullptr;
  unsigned n = 0;
  bool achou = false;
  XQueryTree(d, DefaultRootWindow(d), &raiz, &pai, &filhos, &n);
  Atom atomo = XInternAtom(d, "_NET_WM_PID", False);
  for (unsigned i = 0; i < n && !achou; ++i) {
    Atom real;
    int formato;
    unsigned long k = 0, resto = 0;
    unsigned char* dados = nullptr;
    if (XGetWindowProperty(d, filhos[i], atomo, 0, 1, False, XA_CARDINAL, &real, &formato, &k, &resto, &dados) ==
            Success &&
        dados && k == 1 && static_cast<long>(*reinterpret_cast<unsigned long*>(dados)) == pid) {
      XWindowAttributes a{};
      achou = XGetWindowAttributes(d, filhos[i], &a) && a.map_state == IsViewable;
    }
    if (dados) XFree(dados);
  }
  if (filhos) XFree(filhos);
  return achou;
}

bool prontoNoLog(const std::string& log) {
  std::ifstream in(log);
  std::string linha;
  while (std::getline(in, linha)) {
    if (linha.find("\"aplicativo_pronto\"") != std::string::npos) return true;
  }
  return false;
}

long kbDe(const std::string& arquivo, const std::string& chave) {
  std::ifstream in(arquivo);
  std::string linha;
  while (std::getline(in, linha)) {
    if (linha.rfind(chave, 0) == 0) return std::stol(linha.substr(chave.size()));
  }
  return -1;
}

void gerarConversas(const std::string& raiz, int n) {
  g_setenv("XDG_DATA_HOME", raiz.c_str(), TRUE);
  fs::create_directories(raiz + "/zu.varnoque.varnoque_zu");
  zerezi::Db db;
  auto abrir = [&]() -> base::Tarefa<std::shared_ptr<zerezi::banco::ConexaoDoBanco>> { co_return co_await db.db(); };
  auto c = base::rodar(abrir());
  base::rodar(c->executar([n](zerezi::sqlite::Conexao& k) {
    zerezi::sqlite::Transacao t(k);
    auto conv = k.preparar("INSERT INTO conversations (id, title, provider_id, model, pinned, created_at, updated_at, "
                           "projeto) VALUES (?, ?, 'p', 'm', 0, ?, ?, ?)");
    auto msg = k.preparar("INSERT INTO messages (id, conversation_id, role, content_json, created_at, updated_at) "
                          "VALUES (?, ?, 'user', '[{\"type\":\"text\",\"text\":\"oi\"}]', ?, ?)");
    for (int i = 0; i < n; ++i) {
      std::string id = "c" + std::to_string(i);
      conv.ligar(1, id).ligar(2, "Conversa " + std::to_string(i)).ligar(3, std::int64_t(i)).ligar(4, std::int64_t(i));
      conv.ligar(5, i % 3 ? std::string() : "Projeto " + std::to_string(i % 40));
      conv.executar();
      conv.reiniciar();
      msg.ligar(1, "m" + std::to_string(i)).ligar(2, id).ligar(3, std::int64_t(i)).ligar(4, std::int64_t(i));
      msg.executar();
      msg.reiniciar();
    }
    t.confirmar();
  }));
  base::rodar(db.fechar());
}

struct Medida {
  double primeiroQuadroMs = -1;
  double prontoMs = -1;
  long picoRssKb = -1;
  long rssKb = -1;
  long pssKb = -1;
  bool previaCarregada = false;
};

bool previaNoProcesso(const std::string& proc) {
  std::ifstream in(proc + "/maps");
  std::string linha;
  while (std::getline(in, linha)) {
    if (linha.find("/libzerezi_previa_linux.so") != std::string::npos) return true;
  }
  return false;
}

template <typename T>
T mediana(const std::vector<Medida>& ms, T Medida::*campo) {
  std::vector<T> v;
  for (const auto& m : ms) v.push_back(m.*campo);
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

Medida rodada(Display* d, const std::string& bundle, const std::string& raiz) {
  Medida m;
  std::string exe = bundle + "/desktop_host";
  const char* argv[] = {exe.c_str(), nullptr};
  GSubprocessLauncher* l = g_subprocess_launcher_new(
      static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_SILENCE));
  g_subprocess_launcher_setenv(l, "XDG_DATA_HOME", raiz.c_str(), TRUE);
  g_subprocess_launcher_setenv(l, "HOME", raiz.c_str(), TRUE);
  g_subprocess_launcher_setenv(l, "XDG_CONFIG_HOME", (raiz + "/.config").c_str(), TRUE);
  g_subprocess_launcher_setenv(l, "XDG_CACHE_HOME", (raiz + "/.cache").c_str(), TRUE);
  // No network on the path to the first frame: point the service nowhere.
  g_subprocess_launcher_setenv(l, "ZEREZI_SERVICO_URL", "http://127.0.0.1:9", TRUE);
  auto inicio = Relogio::now();
  GSubprocess* p = g_subprocess_launcher_spawnv(l, argv, nullptr);
  g_object_unref(l);
  if (!p) return m;
  long pid = std::stol(g_subprocess_get_identifier(p));
  const std::string log = raiz + "/zu.varnoque.varnoque_zu/logs/zerezi.jsonl";
  while (msDesde(inicio) < 30000 && (m.primeiroQuadroMs < 0 || m.prontoMs < 0)) {
    if (m.primeiroQuadroMs < 0 && janelaMapeada(d, pid)) m.primeiroQuadroMs = msDesde(inicio);
    if (m.prontoMs < 0 && prontoNoLog(log)) m.prontoMs = msDesde(inicio);
    g_usleep(2000);
  }
  g_usleep(3 * G_USEC_PER_SEC); // idle after start
  const std::string proc = "/proc/" + std::to_string(pid);
  m.picoRssKb = kbDe(proc + "/status", "VmHWM:");
  m.rssKb = kbDe(proc + "/status", "VmRSS:");
  m.pssKb = kbDe(proc + "/smaps_rollup", "Pss:");
  m.previaCarregada = previaNoProcesso(proc);
  g_subprocess_send_signal(p, SIGTERM);
  g_subprocess_wait(p, nullptr, nullptr);
  g_object_unref(p);
  fs::remove(log); // the next round looks for its own line
  return m;
}

std::string pastaNova() {
  gchar* r = g_dir_make_tmp("arranque-XXXXXX", nullptr);
  std::string raiz = r;
  g_free(r);
  return raiz;
}

void medir(Display* d, const std::string& bundle, const char* nome, int conversas) {
  std::string raiz = pastaNova();
  if (conversas > 0) gerarConversas(raiz, conversas);
  std::vector<Medida> ms;
  for (int i = 0; i < kRodadas; ++i) {
    if (conversas == 0 && i > 0) {
      fs::remove_all(raiz);
      raiz = pastaNova();
    }
    ms.push_back(rodada(d, bundle, raiz));
  }
  std::printf("%-22s %12s %12s %10s %10s %10s %7s\n", nome, "quadro_ms", "pronto_ms", "pico_kb", "rss_kb", "pss_kb",
              "previa");
  for (const auto& m : ms) {
    std::printf("%-22s %12.1f %12.1f %10ld %10ld %10ld %7s\n", "", m.primeiroQuadroMs, m.prontoMs, m.picoRssKb,
                m.rssKb, m.pssKb, m.previaCarregada ? "sim" : "nao");
  }
  std::printf("%-22s %12.1f %12.1f %10ld %10ld %10ld\n", "  mediana", mediana(ms, &Medida::primeiroQuadroMs),
              mediana(ms, &Medida::prontoMs), mediana(ms, &Medida::picoRssKb), mediana(ms, &Medida::rssKb),
              mediana(ms, &Medida::pssKb));
  fs::remove_all(raiz);
}

} // namespace

int main(int argc, char** argv) {
  std::string bundle = argc > 1 ? argv[1] : "build/bundle";
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "needs an X display (xvfb-run -a %s)\n", argv[0]);
    return 2;
  }
  medir(d, bundle, "perfil vazio", 0);
  medir(d, bundle, "10000 conversas", 10000);
  XCloseDisplay(d);
  return 0;
}
