// The desktop mascot's cost.
//
// 1. Idle: the bundle's mascot process (fed a pulse every 500 ms, as the main
//    process does) and an idle GTK window of its size run side by side for
//    60 s; their CPU time (/proc/PID/schedstat) and the ratio.
//    Goal: the mascot at most 2× the window.
// 2. Sweep: the mascot's view in this process, in a 168 × 280 window, while
//    another X connection moves the pointer across it every 4 ms for 5 s:
//    the gaze updates shown (goal: never two within 66 ms) and the longest
//    gap of the main loop (goal: none over 16 ms).
//
// Run: xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session --
//        build/bench/mascote_desktop/mascote_desktop_bench [build/bundle] [seconds]
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "bench/comum/sonda.hpp"
#include "bench/comum/widgets.hpp"
#include "dazudirs/mascote_desktop.hpp"
#include "dazudirs/presenca.hpp"
#include "dazudirs/telas/janela_do_mascote.hpp"
#include "dazudirs/telas/mascote.hpp"
#include "motor/canal.hpp"
#include "motor/entrada.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Seconds on the CPU, from the scheduler's nanosecond count.
double cpuDe(int pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  f >> ns;
  return ns / 1e9;
}

GPid iniciar(std::vector<std::string> args, const std::vector<std::string>& ambiente) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  gchar** env = g_get_environ();
  for (const auto& e : ambiente) {
    const auto igual = e.find('=');
    env = g_environ_setenv(env, e.substr(0, igual).c_str(), e.substr(igual + 1).c_str(), TRUE);
  }
  GPid pid = 0;
  GError* erro = nullptr;
  if (!g_spawn_async(nullptr, argv.data(), env, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid, &erro)) {
    std::fprintf(stderr, "cannot start %s: %s\n", args[0].c_str(), erro->message);
    std::exit(1);
  }
  g_strfreev(env);
  return pid;
}

nlohmann::ordered_json dadosDeBit() {
  return {{"dazudirId", "d1"},
          {"alerta", nullptr},
          {"nome", "Bit"},
          {"aparencia", {{"tipo", "mascote"}, {"id", "bit"}, {"cor", "#6574CF"}}},
          {"humor", "neutro"},
          {"seguirMouse", true},
          {"reduzirMovimento", false},
          {"idioma", "pt"}};
}

// The engine as the mascot process sees it, with the host's channel answered here.
class App : public motor::Aplicativo {
public:
  App() {
    auto [nativo, app] = motor::Mensageiro::par();
    nativo_ = nativo;
    app_ = app;
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_decorated(GTK_WINDOW(janela), FALSE);
    gtk_window_move(GTK_WINDOW(janela), 400, 300);
    conteudo_ = gtk_event_box_new();
    gtk_widget_set_size_request(conteudo_, 168, 280);
    gtk_container_add(GTK_CONTAINER(janela), conteudo_);
    canal_ = std::make_unique<motor::CanalDeMetodo>(nativo_, "zerezi/dazudir_janela");
    canal_->definirTratador([](motor::ChamadaDeMetodo, motor::RespostaPendente r) { r.sucesso(); });
  }
  const std::vector<std::string>& argumentos() const override { return args_; }
  GtkWidget* conteudo() override { return conteudo_; }
  motor::Mensageiro mensageiro() override { return app_; }
  void aposOProximoQuadro(std::function<void()> f) override { f(); }
  GtkWidget* janela;

private:
  motor::Mensageiro nativo_, app_;
  GtkWidget* conteudo_;
  std::vector<std::string> args_;
  std::unique_ptr<motor::CanalDeMetodo> canal_;
};

GtkWidget* acharPorNome(GtkWidget* w, const char* nome) {
  if (g_strcmp0(gtk_widget_get_name(w), nome) == 0) return w;
  if (!GTK_IS_CONTAINER(w)) return nullptr;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(w));
  GtkWidget* achado = nullptr;
  for (GList* l = filhos; l && !achado; l = l->next) achado = acharPorNome(GTK_WIDGET(l->data), nome);
  g_list_free(filhos);
  return achado;
}

} // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const std::string bundle = argc > 1 ? argv[1] : "build/bundle";
  const int segundos = argc > 2 ? std::atoi(argv[2]) : 60;
  gchar* r = g_dir_make_tmp("mascote-bench-XXXXXX", nullptr);
  const fs::path raiz = r;
  g_free(r);
  auto arquivos = std::make_shared<zerezi::ArquivosDoMascote>((raiz / "dazudir-mascote.json").string());
  base::rodar(arquivos->gravar(dadosDeBit()));
  base::rodar(arquivos->bater());
  // The main process's heartbeat.
  g_timeout_add(
      500,
      [](gpointer d) -> gboolean {
        base::disparar(static_cast<zerezi::ArquivosDoMascote*>(d)->bater(), "pulso");
        return G_SOURCE_CONTINUE;
      },
      arquivos.get());

  // ---- 1. idle ----
  const std::vector<std::string> ambiente{"XDG_DATA_HOME=" + raiz.string(), "HOME=" + raiz.string(), "NO_AT_BRIDGE=1"};
  GPid mascote = iniciar({bundle + "/desktop_host", "--zerezi-mascote=" + arquivos->caminho()}, ambiente);
  GPid janela = iniciar({JANELA_DO_TAMANHO}, ambiente);
  bancada::girar(3000ms);
  const double m0 = cpuDe(mascote), j0 = cpuDe(janela);
  bancada::girar(std::chrono::seconds(segundos));
  const double m = cpuDe(mascote) - m0, j = cpuDe(janela) - j0;
  kill(mascote, SIGTERM);
  kill(janela, SIGTERM);
  std::printf("idle %d s: mascot process %.1f ms CPU (%.2f ms/s), GTK window of its size %.1f ms; ", segundos, m * 1000,
              m * 1000 / segundos, j * 1000);
  // An idle window does nothing at all; the mascot must still watch its parent.
  if (j > 0)
    std::printf("ratio %.2f (goal <= 2)\n", m / j);
  else
    std::printf("the window used no measurable CPU, so no ratio (goal <= 2)\n");

  // ---- 2. sweep ----
  App app;
  zerezi::montarJanelaDoMascote(app, arquivos, dadosDeBit());
  gtk_widget_show_all(app.janela);
  bancada::girar(1500ms);
  GtkWidget* corpo = acharPorNome(app.janela, "mascote_desktop_corpo");
  if (!corpo) {
    std::fprintf(stderr, "the mascot's body is not in the view\n");
    return 1;
  }
  std::vector<std::chrono::steady_clock::time_point> mudancas;
  zerezi::PontoDaDazudir ultimo = zerezi::mascote::olharMostrado(corpo);
  bancada::MaiorLacuna lacuna;
  bancada::Sonda olhos([&] {
    const auto agora = zerezi::mascote::olharMostrado(corpo);
    if (agora != ultimo) {
      ultimo = agora;
      mudancas.push_back(std::chrono::steady_clock::now());
    }
    return true;
  });
  std::atomic<bool> parar{false};
  std::thread ponteiro([&] {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return;
    for (int i = 0; !parar; ++i) {
      const double t = i * 0.004;
      const int x = 400 + 84 + int(std::lround(160 * std::sin(t * 3.1)));
      const int y = 300 + 100 + int(std::lround(120 * std::cos(t * 2.3)));
      XTestFakeMotionEvent(d, -1, x, y, 0);
      XFlush(d);
      std::this_thread::sleep_for(4ms);
    }
    XCloseDisplay(d);
  });
  lacuna.ms = 0;
  lacuna.ultima = std::chrono::steady_clock::now();
  bancada::girar(5000ms);
  parar = true;
  ponteiro.join();
  double menor = 1e9;
  for (std::size_t i = 1; i < mudancas.size(); ++i)
    menor = std::min(menor, std::chrono::duration<double, std::milli>(mudancas[i] - mudancas[i - 1]).count());
  std::printf("sweep 5 s: %zu gaze updates, closest two %.1f ms apart (goal >= 66); longest main-loop gap %.1f ms "
              "(goal <= 16)\n",
              mudancas.size(), mudancas.size() > 1 ? menor : 0.0, lacuna.ms);
  fs::remove_all(raiz);
  return 0;
}
