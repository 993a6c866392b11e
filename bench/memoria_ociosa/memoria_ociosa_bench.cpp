// Starts the real bundle on a fresh profile (HOME and the XDG folders in a
// new temporary folder), leaves it idle for 10 s and reads its proportional
// memory (PSS, and its anonymous and file-backed parts) from
// /proc/PID/smaps_rollup; then does the same for a minimal GTK window on the
// same X server. Reports the median of 3 rounds and, for the last round of
// the bundle, the mappings that hold the most beside the minimal window's.
//
// PSS shares a library's pages among the processes that map them, so other
// GTK programs running at the same time lower both figures; RSS and the
// difference between the two windows hold better on a busy machine.
//
// An X server that no client holds resets when its last client leaves, and
// with it goes the root window's record of the GL visuals: every GTK window
// would then map the whole GL stack (Mesa and LLVM, 45 MB) to pick its
// visual, as only the first GTK program on a desktop's server does. The
// bench holds the server for its whole run and lets one unmeasured minimal
// window make that record first.
//
// Run: xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session --
//        build/bench/memoria_ociosa/memoria_ociosa_bench [build/bundle]
#include <X11/Xlib.h>
#include <gio/gio.h>
#include <glib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRodadas = 3;
constexpr int kOciosoSegundos = 10;
// A fresh main window idles under this RSS.
constexpr double kMetaRssMb = 45.0;

struct Medida {
  long pss = -1, anon = -1, arquivo = -1, rss = -1;
  std::map<std::string, long> porMapeamento; // kB of RSS by file, "[heap]", "[anon]"
};

long campoDe(const std::string& arquivo, const std::string& chave) {
  std::ifstream in(arquivo);
  std::string linha;
  while (std::getline(in, linha)) {
    if (linha.rfind(chave, 0) == 0) return std::stol(linha.substr(chave.size()));
  }
  return -1;
}

std::map<std::string, long> rssPorMapeamento(const std::string& smaps) {
  std::map<std::string, long> r;
  std::ifstream in(smaps);
  std::string linha, nome;
  while (std::getline(in, linha)) {
    if (linha.rfind("Rss:", 0) == 0) {
      r[nome] += std::stol(linha.substr(4));
      continue;
    }
    // A mapping's header: "start-end perms offset dev inode [path]".
    const auto traco = linha.find('-');
    if (traco == std::string::npos || traco == 0 || !std::isxdigit(static_cast<unsigned char>(linha[0]))) continue;
    if (linha.find(':') < traco) continue; // a field line
    std::istringstream campos(linha);
    std::string faixa, perm, desloc, disp, inode;
    campos >> faixa >> perm >> desloc >> disp >> inode;
    std::getline(campos, nome);
    nome.erase(0, nome.find_first_not_of(' '));
    if (nome.empty()) nome = "[anon]";
  }
  return r;
}

std::string pastaNova() {
  gchar* r = g_dir_make_tmp("memoria-ociosa-XXXXXX", nullptr);
  std::string raiz = r;
  g_free(r);
  return raiz;
}

Medida rodada(const std::string& exe, int segundos = kOciosoSegundos) {
  Medida m;
  const std::string raiz = pastaNova();
  const char* argv[] = {exe.c_str(), nullptr};
  GSubprocessLauncher* l = g_subprocess_launcher_new(
      static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_SILENCE));
  g_subprocess_launcher_setenv(l, "HOME", raiz.c_str(), TRUE);
  g_subprocess_launcher_setenv(l, "XDG_DATA_HOME", (raiz + "/.local/share").c_str(), TRUE);
  g_subprocess_launcher_setenv(l, "XDG_CONFIG_HOME", (raiz + "/.config").c_str(), TRUE);
  g_subprocess_launcher_setenv(l, "XDG_CACHE_HOME", (raiz + "/.cache").c_str(), TRUE);
  g_subprocess_launcher_setenv(l, "XDG_STATE_HOME", (raiz + "/.local/state").c_str(), TRUE);
  // Nothing on the network while idle: point the service nowhere.
  g_subprocess_launcher_setenv(l, "ZEREZI_SERVICO_URL", "http://127.0.0.1:9", TRUE);
  GError* erro = nullptr;
  GSubprocess* p = g_subprocess_launcher_spawnv(l, argv, &erro);
  g_object_unref(l);
  if (!p) {
    std::fprintf(stderr, "could not start %s: %s\n", exe.c_str(), erro ? erro->message : "?");
    if (erro) g_error_free(erro);
    fs::remove_all(raiz);
    return m;
  }
  const std::string proc = std::string("/proc/") + g_subprocess_get_identifier(p);
  g_usleep(static_cast<gulong>(segundos) * G_USEC_PER_SEC);
  m.pss = campoDe(proc + "/smaps_rollup", "Pss:");
  m.anon = campoDe(proc + "/smaps_rollup", "Pss_Anon:");
  m.arquivo = campoDe(proc + "/smaps_rollup", "Pss_File:");
  m.rss = campoDe(proc + "/smaps_rollup", "Rss:");
  m.porMapeamento = rssPorMapeamento(proc + "/smaps");
  g_subprocess_send_signal(p, SIGTERM);
  g_subprocess_wait(p, nullptr, nullptr);
  g_object_unref(p);
  fs::remove_all(raiz);
  return m;
}

long mediana(std::vector<long> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Serie {
  std::vector<long> pss, anon, arquivo, rss;
  Medida ultima;
};

void somar(Serie& s, Medida m) {
  s.pss.push_back(m.pss);
  s.anon.push_back(m.anon);
  s.arquivo.push_back(m.arquivo);
  s.rss.push_back(m.rss);
  s.ultima = std::move(m);
}

void imprimir(const char* nome, const Serie& s) {
  std::printf("%-20s PSS %5.1f MB (anonymous %5.1f, files %5.1f), RSS %5.1f MB; PSS of each round:", nome,
              mediana(s.pss) / 1024.0, mediana(s.anon) / 1024.0, mediana(s.arquivo) / 1024.0,
              mediana(s.rss) / 1024.0);
  for (long v : s.pss) std::printf(" %.1f", v / 1024.0);
  std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
  const std::string bundle = argc > 1 ? argv[1] : "build/bundle";
  if (!g_getenv("DISPLAY")) {
    std::fprintf(stderr, "needs an X display (xvfb-run -a ... %s)\n", argv[0]);
    return 2;
  }
  Display* servidor = XOpenDisplay(nullptr);
  if (!servidor) {
    std::fprintf(stderr, "could not open the X display\n");
    return 2;
  }
  rodada(JANELA_MINIMA, 2);
  // Alternated, so that both meet the same load on the machine.
  Serie app, minima;
  for (int i = 0; i < kRodadas; ++i) {
    somar(app, rodada(bundle + "/desktop_host"));
    somar(minima, rodada(JANELA_MINIMA));
  }
  std::printf("idle for %d s on a fresh profile, median of %d rounds\n", kOciosoSegundos, kRodadas);
  imprimir("main window", app);
  imprimir("minimal GTK window", minima);
  std::printf("difference: PSS %.1f MB, RSS %.1f MB\n", (mediana(app.pss) - mediana(minima.pss)) / 1024.0,
              (mediana(app.rss) - mediana(minima.rss)) / 1024.0);
  const double rss = mediana(app.rss) / 1024.0;
  std::printf("goal: main window under %.0f MB RSS: %.1f MB, %s\n", kMetaRssMb, rss,
              rss < kMetaRssMb ? "met" : "not met");

  std::vector<std::pair<long, std::string>> maiores;
  for (const auto& [nome, kb] : app.ultima.porMapeamento) {
    const auto it = minima.ultima.porMapeamento.find(nome);
    const long mais = kb - (it == minima.ultima.porMapeamento.end() ? 0 : it->second);
    if (mais > 0) maiores.emplace_back(mais, nome);
  }
  std::sort(maiores.rbegin(), maiores.rend());
  std::printf("most over the minimal window (last round, kB of RSS):\n");
  for (std::size_t i = 0; i < maiores.size() && i < 15; ++i) {
    std::printf("  %7ld  %s\n", maiores[i].first, fs::path(maiores[i].second).filename().c_str());
  }
  XCloseDisplay(servidor);
  return 0;
}
