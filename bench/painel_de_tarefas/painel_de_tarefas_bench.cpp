// The tasks panel of one conversation holding 300 tasks of 2,000 events
// each (100 running commands, one running worker, the rest ended), while
// the worker streams an event every 3 ms: the time from a tab's click to
// the next painted frame (median and worst of 40 switches between "Agora"
// and "Histórico"), and the main loop's longest gap over the whole run
// (a 1 ms timer's lateness; the goal is 16 ms).
//
// Run under an X server: xvfb-run -a build/bench/painel_de_tarefas/painel_de_tarefas_bench
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/comum/ambiente.hpp"
#include "bench/comum/figura.hpp"
#include "bench/comum/widgets.hpp"
#include "core/tarefas/tarefas.hpp"
#include "ui/tarefas_painel/tarefas_painel.hpp"

using Relogio = std::chrono::steady_clock;

namespace {

using bancada::achar;
using bancada::msDesde;

constexpr int kTarefas = 300;
constexpr int kEventos = 2000;
constexpr int kTrocas = 40;

void preencher() {
  auto& tarefas = zerezi::Tarefas::instance();
  tarefas.visivel = [](const std::string&) { return true; };
  const std::int64_t agora = g_get_real_time() / 1000;
  for (int i = 0; i < kTarefas; ++i) {
    zerezi::Tarefa t;
    t.id = "t" + std::to_string(i);
    t.titulo = "tarefa " + std::to_string(i);
    t.comando = "make -j8 target" + std::to_string(i);
    t.conversaId = "c";
    // The worker is the newest, at the top of "Agora".
    t.criadaEm = i == 0 ? agora : agora - (kTarefas - i) * 1000;
    t.agente = i == 0;
    t.estado = i <= 100 ? zerezi::EstadoTarefa::rodando : zerezi::EstadoTarefa::terminou;
    if (t.estado != zerezi::EstadoTarefa::rodando) t.fim = t.criadaEm + 500, t.codigoSaida = i % 7 == 0;
    t.saida = std::string(4000, 'x');
    for (int e = 0; e < kEventos; ++e)
      t.eventos.push_back({"ferramenta", "Leu o arquivo " + std::to_string(e), "", agora});
    tarefas.lista.push_back(std::move(t));
  }
}

struct Lacuna {
  Relogio::time_point ultima = Relogio::now();
  double pior = 0;
  static gboolean pulsar(gpointer d) {
    auto* l = static_cast<Lacuna*>(d);
    const auto agora = Relogio::now();
    l->pior = std::max(l->pior, std::chrono::duration<double, std::milli>(agora - l->ultima).count() - 1.0);
    l->ultima = agora;
    return G_SOURCE_CONTINUE;
  }
};

// The worker's next tool event, as its turn adds them.
gboolean transmitir(gpointer) {
  auto& tarefas = zerezi::Tarefas::instance();
  for (auto& t : tarefas.lista)
    if (t.id == "t0") tarefas._adicionarEvento(t, "ferramenta", "Editou main.cpp");
  tarefas.notifyListeners();
  return G_SOURCE_CONTINUE;
}

struct Pintura {
  bool pintou = false;
  static void depois(GdkFrameClock*, gpointer d) { static_cast<Pintura*>(d)->pintou = true; }
};

void girar(double ms) {
  const auto fim = Relogio::now() + std::chrono::microseconds(static_cast<long long>(ms * 1000));
  while (Relogio::now() < fim) g_main_context_iteration(nullptr, FALSE);
}

} // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  bancada::Ambiente ambiente("painel-de-tarefas");
  preencher();

  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), 520, 900);
  const auto t0 = Relogio::now();
  GtkWidget* painel = zerezi::TarefasPainel({.estado = *ambiente.estado, .conversaId = "c"});
  gtk_container_add(GTK_CONTAINER(janela), painel);
  gtk_widget_show_all(janela);
  Pintura pintura;
  GdkFrameClock* relogio = gtk_widget_get_frame_clock(janela);
  g_signal_connect(relogio, "after-paint", G_CALLBACK(Pintura::depois), &pintura);
  while (!pintura.pintou) g_main_context_iteration(nullptr, TRUE);
  const double primeiro = msDesde(t0);

  Lacuna lacuna;
  g_timeout_add_full(G_PRIORITY_HIGH, 1, Lacuna::pulsar, &lacuna, nullptr);
  const guint fluxo = g_timeout_add(3, transmitir, nullptr);
  girar(300);
  lacuna.pior = 0;

  bancada::Figura troca;
  const char* abas[] = {"aba-historico", "aba-agora"};
  for (int i = 0; i < kTrocas; ++i) {
    GtkWidget* botao = achar(painel, abas[i % 2]);
    pintura.pintou = false;
    const auto t = Relogio::now();
    gtk_button_clicked(GTK_BUTTON(botao));
    while (!pintura.pintou) g_main_context_iteration(nullptr, TRUE);
    troca.somar(msDesde(t));
    girar(120);
  }
  const double lacunaDasTrocas = lacuna.pior;
  lacuna.pior = 0;
  // The worker's view open while it streams.
  GtkWidget* linha = achar(painel, "tarefa-t0");
  if (!linha) {
    std::fprintf(stderr, "the worker's row is not shown\n");
    return 1;
  }
  gtk_button_clicked(GTK_BUTTON(achar(linha, "linha-da-tarefa")));
  girar(1000);
  g_source_remove(fluxo);

  std::printf("painel_de_tarefas: %d tasks x %d events, a worker streaming every 3 ms\n", kTarefas, kEventos);
  std::printf("  first frame        %8.1f ms\n", primeiro);
  std::printf("  tab switch median  %8.1f ms\n", troca.mediana());
  std::printf("  tab switch worst   %8.1f ms\n", troca.pior());
  std::printf("  longest loop gap   %8.1f ms switching tabs, %.1f ms with the worker's view open (goal 16)\n",
              lacunaDasTrocas, lacuna.pior);
  gtk_widget_destroy(janela);
  zerezi::Tarefas::instance().lista.clear();
  zerezi::Tarefas::instance().visivel = nullptr;
  return 0;
}
