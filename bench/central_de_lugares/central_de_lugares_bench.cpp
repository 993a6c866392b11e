// The places centre with 200 places (every kind, mixed states) and with 20:
// the time from building it in a shown window to the first frame that draws
// its list beside the first place's detail, and from typing a search word
// to the frame that draws the filtered list; medians and worst of 7 runs.
//
// Run under an X server: xvfb-run -a build/bench/central_de_lugares/central_de_lugares_bench
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/comum/figura.hpp"
#include "bench/comum/widgets.hpp"
#include "ui/conexoes_central/central_de_lugares.hpp"

using Relogio = std::chrono::steady_clock;

namespace {

using bancada::achar;
using bancada::msDesde;

constexpr int kRodadas = 7;

int g_quadros = 0;

// Runs the loop until `pronto` holds and a frame was drawn after it.
template <typename F>
bool esperarQuadroCom(GtkWidget* janela, F pronto) {
  const auto limite = Relogio::now() + std::chrono::seconds(30);
  while (!pronto()) {
    if (Relogio::now() > limite) return false;
    g_main_context_iteration(nullptr, TRUE);
  }
  const int antes = g_quadros;
  gtk_widget_queue_draw(janela);
  while (g_quadros == antes && Relogio::now() < limite) g_main_context_iteration(nullptr, TRUE);
  return g_quadros != antes;
}

std::vector<zerezi::LugarDeTrabalho> lugares(int n) {
  using namespace zerezi;
  const TipoDeLugar tipos[] = {TipoDeLugar::projeto, TipoDeLugar::pasta, TipoDeLugar::ssh, TipoDeLugar::compartilhada};
  const EstadoDoLugar estados[] = {EstadoDoLugar::conectado, EstadoDoLugar::desconectado, EstadoDoLugar::erro,
                                   EstadoDoLugar::desconhecido, EstadoDoLugar::conectando};
  const std::int64_t agora = g_get_real_time() / 1000;
  std::vector<LugarDeTrabalho> r;
  for (int i = 0; i < n; ++i) {
    LugarDeTrabalho l;
    l.id = "projeto:" + std::to_string(i);
    l.titulo = (i % 17 == 3 ? "Servidor de bolo " : "Lugar ") + std::to_string(i);
    l.detalhe = "dev@host-" + std::to_string(i) + ".example.org";
    l.tipo = tipos[i % 4];
    l.estado = estados[i % 5];
    l.ultimaAtividade = agora - i * 60'000;
    if (i % 3 == 0) l.desde = agora - i * 3'600'000;
    l.conversas = i % 9;
    l.tarefas = i % 2;
    l.dono = i % 2 ? "Este computador" : "notebook-" + std::to_string(i);
    r.push_back(std::move(l));
  }
  return r;
}

struct Figuras {
  bancada::Figura primeiroQuadro, busca;
  int quadrosAteALista = 0;
};

Figuras medir(int n) {
  Figuras f;
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), 1280, 900);
  g_signal_connect(janela, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer) -> gboolean {
                     ++g_quadros;
                     return FALSE;
                   }),
                   nullptr);
  gtk_widget_show_all(janela);
  esperarQuadroCom(janela, [] { return true; });
  const auto todos = lugares(n);
  for (int rodada = 0; rodada < kRodadas; ++rodada) {
    zerezi::EntradasDaCentral e;
    e.lugares = todos;
    e.detalhe = [](const zerezi::LugarDeTrabalho& l) { return gtk_label_new(l.titulo.c_str()); };
    const int quadrosAntes = g_quadros;
    const auto inicio = Relogio::now();
    GtkWidget* central = zerezi::criarCentralDeLugares(std::move(e));
    gtk_container_add(GTK_CONTAINER(janela), central);
    gtk_widget_show_all(central);
    const std::string primeiro = todos.front().id;
    esperarQuadroCom(janela, [&] {
      GtkWidget* detalhe = achar(central, primeiro.c_str());
      GtkWidget* lista = achar(central, "lista-lugares");
      return detalhe && lista && gtk_widget_get_mapped(detalhe) && gtk_widget_get_mapped(lista);
    });
    f.primeiroQuadro.somar(msDesde(inicio));
    f.quadrosAteALista = g_quadros - quadrosAntes;

    const auto tb = Relogio::now();
    gtk_entry_set_text(GTK_ENTRY(achar(central, "buscar-lugares")), "bolo");
    esperarQuadroCom(janela, [&] { return gtk_widget_get_mapped(achar(central, "lista-lugares")); });
    f.busca.somar(msDesde(tb));

    gtk_widget_destroy(central);
    esperarQuadroCom(janela, [] { return true; });
  }
  gtk_widget_destroy(janela);
  return f;
}

} // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "needs an X server\n");
    return 1;
  }
  auto poucos = medir(20);
  auto muitos = medir(200);
  std::printf("central de lugares, primeiro quadro (lista e detalhe), mediana/pior em ms:\n");
  std::printf("  20 lugares:  %.1f / %.1f  (%d quadros)\n", poucos.primeiroQuadro.mediana(), poucos.primeiroQuadro.pior(),
              poucos.quadrosAteALista);
  std::printf("  200 lugares: %.1f / %.1f  (%d quadros)\n", muitos.primeiroQuadro.mediana(), muitos.primeiroQuadro.pior(),
              muitos.quadrosAteALista);
  std::printf("busca de uma palavra até o quadro seguinte, mediana/pior em ms:\n");
  std::printf("  20 lugares:  %.1f / %.1f\n", poucos.busca.mediana(), poucos.busca.pior());
  std::printf("  200 lugares: %.1f / %.1f\n", muitos.busca.mediana(), muitos.busca.pior());
  const double razao = poucos.primeiroQuadro.mediana() > 0 ? muitos.primeiroQuadro.mediana() / poucos.primeiroQuadro.mediana() : 0;
  std::printf("razão 200/20 do primeiro quadro: %.1f\n", razao);
  return 0;
}
