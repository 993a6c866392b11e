// The long-missions page in configuration mode over 200 missions (paused
// ones and, while it runs, one that starts and pauses again and again): the
// main loop's longest gap (the gap between two calls of a 1 ms probe) while the page opens to
// its first painted frame, over 30 tab switches, and over 20 mission
// changes; the goal is 16 ms for each.
//
// Run under an X server: xvfb-run -a build/bench/tarefas_longas_page/tarefas_longas_page_bench
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/comum/ambiente.hpp"
#include "bench/comum/sonda.hpp"
#include "bench/comum/widgets.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "core/tarefas/tarefas.hpp"
#include "ui/tarefas_longas_page/tarefas_longas_page.hpp"

using Relogio = std::chrono::steady_clock;

namespace {

constexpr int kMissoes = 200;
constexpr int kTrocas = 30;
constexpr int kMudancas = 20;

// The probe's longest gap from now on.
void zerar(bancada::MaiorLacuna& l) {
  l.ms = 0;
  l.ultima = Relogio::now();
}

void girar(double ms) {
  const auto fim = Relogio::now() + std::chrono::microseconds(static_cast<long long>(ms * 1000));
  while (Relogio::now() < fim) g_main_context_iteration(nullptr, FALSE);
}

void preencher(zerezi::MissoesLongas& m) {
  zerezi::PoliticaMissaoLonga p;
  p.maximoSimultaneas = 32;
  const std::int64_t agora = g_get_real_time() / 1000;
  for (int i = 0; i < kMissoes; ++i) {
    const std::string c = "c" + std::to_string(i);
    (void)base::rodar(m.iniciarCiclo(agora + i, c, "linux local", "local:x", "modelo", "Objetivo " + std::to_string(i),
                                     {}, p, "proj", "p1"));
    (void)base::rodar(m.pausar(c, "pausada para o banco"));
  }
}

} // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  bancada::Ambiente ambiente("tarefas-longas-page");
  auto& missoes = zerezi::MissoesLongas::instance();
  missoes.definirPastaParaTestes(ambiente.raiz);
  base::rodar(missoes.carregar());
  zerezi::Tarefas::instance().visivel = [](const std::string&) { return true; };
  preencher(missoes);

  bancada::MaiorLacuna lacuna;
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), 1200, 900);
  gtk_widget_show_all(janela);
  girar(200);

  zerar(lacuna);
  // BANCO_SO_QUADRO: a plain label instead, the window's own cost to compare with.
  GtkWidget* pagina = std::getenv("BANCO_SO_QUADRO") ? gtk_label_new("quadro")
                                                     : zerezi::tarefasLongasPage(*ambiente.estado, false);
  gtk_container_add(GTK_CONTAINER(janela), pagina);
  gtk_widget_show_all(janela);
  girar(1500);
  const double abrir = lacuna.ms;

  if (std::getenv("BANCO_SO_QUADRO")) {
    std::printf("  longest loop gap   %8.1f ms opening a plain label in the same window\n", abrir);
    return 0;
  }
  zerar(lacuna);
  const char* abas[] = {"aba-tarefas-ajustes", "aba-tarefas-recursos", "aba-tarefas-missoes"};
  for (int i = 0; i < kTrocas; ++i) {
    GtkWidget* b = bancada::achar(pagina, abas[i % 3]);
    if (!b) {
      std::fprintf(stderr, "no tab button %s\n", abas[i % 3]);
      return 1;
    }
    const double antes = lacuna.ms;
    lacuna.ms = 0;
    gtk_button_clicked(GTK_BUTTON(b));
    girar(100);
    if (std::getenv("BANCO_DETALHE")) std::fprintf(stderr, "  switch %d to %s: %.1f ms\n", i, abas[i % 3], lacuna.ms);
    lacuna.ms = std::max(antes, lacuna.ms);
  }
  const double trocar = lacuna.ms;

  zerar(lacuna);
  zerezi::PoliticaMissaoLonga p;
  p.maximoSimultaneas = 32;
  for (int i = 0; i < kMudancas; ++i) {
    const std::string c = "c" + std::to_string(i);
    base::disparar(missoes.iniciarCiclo(g_get_real_time() / 1000, c, "linux local", "local:x", "modelo", "", {}, p,
                                        "proj", "p1"),
                   "[banco] missão muda");
    girar(150);
    base::disparar(missoes.pausar(c, "de novo"), "[banco] missão pausa");
    girar(150);
  }
  const double mudar = lacuna.ms;

  std::printf("tarefas_longas_page: %d missions\n", kMissoes);
  std::printf("  longest loop gap   %8.1f ms opening, %.1f ms switching tabs, %.1f ms while missions change (goal 16)\n",
              abrir, trocar, mudar);
  gtk_widget_destroy(janela);
  zerezi::Tarefas::instance().visivel = nullptr;
  return 0;
}
