// `seq 1 2000000` run through a conversation's terminal (our shell on a
// pseudo-terminal, the paced delivery and the VTE view in a window) beside
// the same command in a bare VTE window that spawns the shell itself, in the
// same process and run, alternating. Reports per run (median and worst):
//   - the wall time until the command's end reached the screen;
//   - the longest gap of the main loop meanwhile (one frame is 16 ms);
// and the process's RSS at the end.
//
// Run: xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session --
//        build/bench/terminal/terminal_bench [runs, default 5]
#include <gtk/gtk.h>
#include <vte/vte.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "base/tarefa.hpp"
#include "bench/comum/figura.hpp"
#include "bench/comum/sonda.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/terminal/terminal.hpp"
#include "data/preferencias/store.hpp"
#include "ui/terminal/emulador_na_tela.hpp"
#include "ui/terminal/terminal_view.hpp"

namespace {

using Relogio = std::chrono::steady_clock;
constexpr const char* kComando = "seq 1 2000000";

double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Medida {
  double parede = 0;
  double maiorLacuna = 0;
};

// The longest stretch between two probe calls while it lives.
struct Lacunas {
  Relogio::time_point ultima = Relogio::now();
  double maior = 0;
  bancada::Sonda sonda{[this] {
    const auto agora = Relogio::now();
    maior = std::max(maior, ms(agora - ultima));
    ultima = agora;
    return true;
  }};
};

void girarAte(const std::function<bool()>& pronto) {
  while (!pronto()) g_main_context_iteration(nullptr, TRUE);
}

bool terminaCom2000000(const std::vector<std::string>& linhas) {
  return std::any_of(linhas.begin(), linhas.end(), [](const std::string& l) { return l == "2000000"; });
}

GtkWidget* janelaCom(GtkWidget* filho) {
  GtkWidget* j = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(j), 900, 600);
  gtk_container_add(GTK_CONTAINER(j), filho);
  gtk_widget_show_all(j);
  return j;
}

// The bare emulator: VTE spawns the shell on its own pseudo-terminal.
Medida vteNua() {
  GtkWidget* vte = vte_terminal_new();
  vte_terminal_set_scrollback_lines(VTE_TERMINAL(vte), 8000);
  GtkWidget* j = janelaCom(vte);
  girarAte([&] { return gtk_widget_get_mapped(vte); });
  bool acabou = false;
  g_signal_connect(vte, "child-exited", G_CALLBACK(+[](VteTerminal*, int, gpointer d) { *static_cast<bool*>(d) = true; }),
                   &acabou);
  const char* argv[] = {"/bin/bash", "--norc", "-c", kComando, nullptr};
  Lacunas lacunas;
  const auto t0 = Relogio::now();
  vte_terminal_spawn_async(VTE_TERMINAL(vte), VTE_PTY_DEFAULT, nullptr, const_cast<char**>(argv), nullptr,
                           G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, -1, nullptr, nullptr, nullptr);
  // Its child gone and its last line drawn.
  girarAte([&] {
    if (!acabou) return false;
    glong coluna = 0, linha = 0;
    vte_terminal_get_cursor_position(VTE_TERMINAL(vte), &coluna, &linha);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    char* t = vte_terminal_get_text_range(VTE_TERMINAL(vte), std::max<glong>(0, linha - 3), 0, linha, 200, nullptr,
                                          nullptr, nullptr);
    G_GNUC_END_IGNORE_DEPRECATIONS
    const bool viu = t && std::string(t).find("2000000") != std::string::npos;
    g_free(t);
    return viu;
  });
  Medida m{ms(Relogio::now() - t0), lacunas.maior};
  gtk_widget_destroy(j);
  return m;
}

// Ours: the command as the AI runs it, until its last line is on the screen.
Medida nossoTerminal(int rodada) {
  const std::string id = "bench-" + std::to_string(rodada);
  zerezi::Terminal& term = zerezi::Terminais::instance().de(id);
  GtkWidget* j = janelaCom(zerezi::TerminalView(id));
  girarAte([&] { return term.aberto; });
  Medida m;
  {
    Lacunas lacunas;
    const auto t0 = Relogio::now();
    auto rodar = term.rodar(kComando, std::nullopt);
    base::rodar(std::move(rodar));
    // Until the emulator itself has drawn the last line.
    auto* naTela = zerezi::EmuladorNaTela::de(term.emulador());
    girarAte([&] { return terminaCom2000000(naTela ? naTela->linhasNaTela(4) : term.emulador().ultimasLinhas(4)); });
    m = {ms(Relogio::now() - t0), lacunas.maior};
  }
  gtk_widget_destroy(j);
  auto fechar = zerezi::Terminais::instance().fecharTodos();
  base::rodar(std::move(fechar));
  return m;
}

long rssKb() {
  std::ifstream in("/proc/self/status");
  std::string l;
  while (std::getline(in, l))
    if (l.rfind("VmRSS:", 0) == 0) return std::stol(l.substr(6));
  return -1;
}

} // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "needs an X display (xvfb-run -a ... %s)\n", argv[0]);
    return 1;
  }
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  // A settings file of its own, where this computer's terminal is allowed.
  gchar* pasta = g_dir_make_tmp("terminal-bench-XXXXXX", nullptr);
  g_setenv("HOME", pasta, TRUE);
  base::rodar(zerezi::Store::instance().init(std::string(pasta) + "/configuracoes.json"));
  g_free(pasta);
  zerezi::Permissoes::instance().carregar();
  base::rodar(zerezi::Permissoes::instance().definir(zerezi::Capacidade::terminalLocal, zerezi::Permissao::permitir));
  zerezi::instalarEmuladorDeTerminal();
  bancada::Figura nosso, nua, lacunaNossa, lacunaNua;
  for (int i = 0; i < rodadas; ++i) {
    const Medida a = vteNua();
    const Medida b = nossoTerminal(i);
    nua.somar(a.parede);
    lacunaNua.somar(a.maiorLacuna);
    nosso.somar(b.parede);
    lacunaNossa.somar(b.maiorLacuna);
    std::printf("run %d: bare VTE %.0f ms (gap %.1f ms), ours %.0f ms (gap %.1f ms)\n", i + 1, a.parede, a.maiorLacuna,
                b.parede, b.maiorLacuna);
  }
  const double mNua = nua.mediana(), mNosso = nosso.mediana();
  std::printf("%s, median of %d (worst)\n", kComando, rodadas);
  std::printf("bare VTE window   %6.0f ms (%.0f), longest main-loop gap %5.1f ms (%.1f)\n", mNua, nua.pior(),
              lacunaNua.mediana(), lacunaNua.pior());
  std::printf("our terminal      %6.0f ms (%.0f), longest main-loop gap %5.1f ms (%.1f)\n", mNosso, nosso.pior(),
              lacunaNossa.mediana(), lacunaNossa.pior());
  std::printf("ratio %.2fx (goal <= 1.5x), RSS at the end %.1f MB\n", mNua > 0 ? mNosso / mNua : 0, rssKb() / 1024.0);
  return 0;
}
