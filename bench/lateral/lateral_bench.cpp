// The conversation sidebar over many conversations: the time from loading
// the list as start-up does (its first page) to the sidebar's first frame,
// the time to filter by a search word until the filtered list is first drawn, the
// longest frame (the longest stretch the main loop could not run) while
// scrolling the whole list from top to bottom and again back up to the top,
// with the median frame (the frame clock's pass, from before paint to after
// it: at 10,000 the longest is the worst of some 1,200 frames, at 100 of
// four), and the RSS; each for 10,000
// conversations in 200 folders and for 100 in 2 (the same 50 per folder),
// with the ratio.
//
// Run under an X server: xvfb-run -a build/bench/lateral/lateral_bench
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "bench/comum/ambiente.hpp"
#include "bench/comum/figura.hpp"
#include "bench/comum/sonda.hpp"
#include "bench/comum/widgets.hpp"
#include "core/projetos/projetos.hpp"
#include "data/banco/db.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/message.hpp"
#include "ui/moldura/lateral/barra_lateral.hpp"

using Relogio = std::chrono::steady_clock;

namespace {

using bancada::achar;
using bancada::msDesde;

constexpr int kRodadas = 3;
// The longest scroll frame at 10,000 against 100 that the sidebar aims at.
constexpr double kMetaDaRolagem = 1.3;

long rssKb() {
  std::ifstream in("/proc/self/status");
  std::string linha;
  while (std::getline(in, linha))
    if (linha.rfind("VmRSS:", 0) == 0) return std::stol(linha.substr(6));
  return 0;
}

// Runs the loop until a frame of `w` was drawn and nothing is pending.
int g_quadros = 0;
void esperarQuadro(GtkWidget* w) {
  const int antes = g_quadros;
  gtk_widget_queue_draw(w);
  const auto limite = Relogio::now() + std::chrono::seconds(30);
  while ((g_quadros == antes || g_main_context_pending(nullptr)) && Relogio::now() < limite)
    g_main_context_iteration(nullptr, FALSE);
}

// Runs the loop until the next frame of `w` was drawn, work pending or not.
void esperarUmQuadro(GtkWidget* w) {
  const int antes = g_quadros;
  gtk_widget_queue_draw(w);
  const auto limite = Relogio::now() + std::chrono::seconds(30);
  while (g_quadros == antes && Relogio::now() < limite) g_main_context_iteration(nullptr, FALSE);
}

template <typename F>
bool esperar(F pronto) {
  const auto fim = Relogio::now() + std::chrono::seconds(30);
  while (!pronto()) {
    if (Relogio::now() > fim) return false;
    g_main_context_iteration(nullptr, FALSE);
  }
  return true;
}

// Scrolls the list a screen at a time (down: `sentido` 1, up: -1) until it
// ends and nothing is left to make; a probe ticking every millisecond sees
// each stretch the loop was busy, the longest of which is `maior`, and the
// frame clock's passes give the median frame.
void rolarInteira(GtkWidget* janela, zerezi::BarraLateral* b, GtkAdjustment* adj, int sentido, bancada::Figura& maior,
                  bancada::Figura& mediano) {
  double pior = 0;
  auto ultimo = Relogio::now();
  bancada::Sonda sonda([&] {
    const auto agora = Relogio::now();
    pior = std::max(pior, std::chrono::duration<double, std::milli>(agora - ultimo).count());
    ultimo = agora;
    return true;
  });
  static gint64 comecoDoQuadro = 0;
  static std::vector<double> quadros;
  quadros.clear();
  GdkFrameClock* relogio = gtk_widget_get_frame_clock(janela);
  const gulong antesDoQuadro = g_signal_connect(relogio, "before-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer) {
                                                  comecoDoQuadro = g_get_monotonic_time();
                                                }),
                                                nullptr);
  const gulong depoisDoQuadro =
      g_signal_connect_after(relogio, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer) {
                               if (comecoDoQuadro)
                                 quadros.push_back((g_get_monotonic_time() - comecoDoQuadro) / 1000.0);
                               comecoDoQuadro = 0;
                             }),
                             nullptr);
  for (;;) {
    const double antes = gtk_adjustment_get_value(adj);
    ultimo = Relogio::now();
    gtk_adjustment_set_value(adj, antes + sentido * gtk_adjustment_get_page_size(adj));
    esperarQuadro(b->lista());
    const bool parou = std::abs(gtk_adjustment_get_value(adj) - antes) <= 0.5 && b->emDia();
    if (parou && (sentido > 0 ? b->linhasFeitas() >= b->linhasNoEstado() : b->primeiraFeita() == 0)) break;
  }
  maior.somar(pior);
  g_signal_handler_disconnect(relogio, antesDoQuadro);
  g_signal_handler_disconnect(relogio, depoisDoQuadro);
  if (!quadros.empty()) {
    std::sort(quadros.begin(), quadros.end());
    mediano.somar(quadros[quadros.size() / 2]);
  }
}

struct Figuras {
  bancada::Figura primeiroQuadro, carga, cargaInteira, busca, buscaPublicada, maiorQuadro, quadroMediano, maiorSubindo,
      medianoSubindo;
  long rss = 0;
  std::size_t linhas = 0, feitas = 0;
};

Figuras medir(int conversas, int pastas) {
  Figuras f;
  bancada::Ambiente amb("lateral-bench");
  auto& estado = *amb.estado;
  zerezi::Projetos::instance().recentes.clear();
  const std::int64_t t0 = zerezi::NucleoDoEstado::nowMs() - std::int64_t(conversas) * 60000;
  for (int i = 0; i < conversas; ++i) {
    // Every tenth conversation stays out of the folders; one in a hundred has the word.
    zerezi::Conversation c("c" + std::to_string(i), sincronizacaoDaConta(estado).contaDasConversas(), "", "",
                           (i % 100 == 7 ? "Receita de bolo " : "Conversa ") + std::to_string(i), t0 + i * 60000,
                           t0 + i * 60000);
    if (i % 10 != 0) c.projeto = "Pasta " + std::to_string(i % pastas);
    base::rodar(amb.db->upsertConversation(c));
    zerezi::Message m("m" + std::to_string(i), c.id(), "user", {zerezi::ContentPart::text("oi")}, c.updatedAt,
                      c.updatedAt);
    base::rodar(amb.db->upsertMessage(m));
  }
  listaDeConversas(estado).agrupamento = zerezi::Agrupamento::projeto;
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), 300, 900);
  // Every frame draws the window.
  g_signal_connect(janela, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer) -> gboolean {
                     ++g_quadros;
                     return FALSE;
                   }),
                   nullptr);
  gtk_widget_show_all(janela);
  esperarQuadro(janela);

  const int paginaDoArranque = listaDeConversas(estado).tamanhoDaPagina;
  for (int rodada = 0; rodada < kRodadas; ++rodada) {
    // The first page, as start-up loads it.
    listaDeConversas(estado).tamanhoDaPagina = paginaDoArranque;
    const auto inicio = Relogio::now();
    base::rodar(listaDeConversas(estado).refreshConversations());
    f.carga.somar(msDesde(inicio));
    GtkWidget* barra = zerezi::BarraLateral::criar(estado);
    auto* b = zerezi::BarraLateral::de(barra);
    gtk_container_add(GTK_CONTAINER(janela), barra);
    gtk_widget_show(barra);
    esperarQuadro(b->lista());
    f.primeiroQuadro.somar(msDesde(inicio));

    // The whole list, as "Carregar mais" would bring it page by page.
    const auto tInteira = Relogio::now();
    listaDeConversas(estado).tamanhoDaPagina = conversas;
    base::rodar(listaDeConversas(estado).refreshConversations());
    // A long page is published in parts, the rest grouped on a worker: the
    // scroll below is over the whole list, not over its first part.
    esperar([&] { return listaDeConversas(estado).conversations.size() >= std::size_t(conversas); });
    esperarQuadro(b->lista());
    f.cargaInteira.somar(msDesde(tInteira));

    // Scrolling the whole list a screen at a time, down to its end and back
    // up to its top, new rows made as it goes.
    GtkAdjustment* adj = gtk_scrolled_window_get_vadjustment(
        GTK_SCROLLED_WINDOW(gtk_widget_get_ancestor(b->lista(), GTK_TYPE_SCROLLED_WINDOW)));
    rolarInteira(janela, b, adj, +1, f.maiorQuadro, f.quadroMediano);
    rolarInteira(janela, b, adj, -1, f.maiorSubindo, f.medianoSubindo);
    f.linhas = b->linhasNoEstado();
    f.feitas = b->linhasFeitas();
    f.rss = std::max(f.rss, rssKb());

    // Filtering by a word: typed into the search field until drawn again.
    // The field is opened first and drawn, as a person opens it before
    // typing: its own layout is not the search's.
    GtkWidget* alternar = achar(barra, "alternar-busca");
    gtk_button_clicked(GTK_BUTTON(alternar));
    esperarQuadro(b->lista());
    const auto tb = Relogio::now();
    gtk_entry_set_text(GTK_ENTRY(achar(barra, "busca-da-lateral")), "bolo");
    esperar([&] {
      return listaDeConversas(estado).busca == "bolo" &&
             listaDeConversas(estado).conversations.size() < std::size_t(conversas);
    });
    // The database's share: the filtered list published, the sidebar told.
    f.buscaPublicada.somar(msDesde(tb));
    // The filtered list on screen; what is made after it (folders completed,
    // rows below the screen) is not waited for.
    esperarUmQuadro(b->lista());
    f.busca.somar(msDesde(tb));
    esperarQuadro(b->lista());
    gtk_button_clicked(GTK_BUTTON(alternar));
    // Until the unfiltered page is back: a refresh still running when the
    // state goes at the end would land in freed memory.
    esperar([&] {
      const auto& cs = listaDeConversas(estado).conversations;
      return listaDeConversas(estado).busca.empty() &&
             std::any_of(cs.begin(), cs.end(), [](const auto& c) { return c.title.starts_with("Conversa "); });
    });

    gtk_widget_destroy(barra);
    esperarQuadro(janela);
  }
  gtk_widget_destroy(janela);
  return f;
}

// One size per process: the database allows one writer per process's lock.
int medirAqui(int conversas, int pastas) {
  Figuras f = medir(conversas, pastas);
  std::printf("%f %f %f %f %f %ld %zu %zu %f %f %f %f\n", f.carga.mediana(), f.primeiroQuadro.mediana(),
              f.cargaInteira.mediana(), f.busca.mediana(), f.maiorQuadro.mediana(), f.rss, f.linhas, f.feitas,
              f.buscaPublicada.mediana(), f.quadroMediano.mediana(), f.maiorSubindo.mediana(),
              f.medianoSubindo.mediana());
  return 0;
}

struct Resultado {
  double carga = 0, quadro = 0, inteira = 0, busca = 0, rolagem = 0, buscaPublicada = 0, quadroMediano = 0, subida = 0,
         subidaMediana = 0;
  long rss = 0;
  std::size_t linhas = 0, feitas = 0;
};

bool rodarFilho(const char* eu, const char* conversas, const char* pastas, Resultado& r) {
  const char* argv[] = {eu, conversas, pastas, nullptr};
  gchar* saida = nullptr;
  gint estado = 0;
  if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_STDERR_TO_DEV_NULL, nullptr, nullptr, &saida,
                    nullptr, &estado, nullptr))
    return false;
  const int lidos =
      std::sscanf(saida ? saida : "", "%lf %lf %lf %lf %lf %ld %zu %zu %lf %lf %lf %lf", &r.carga, &r.quadro,
                  &r.inteira, &r.busca, &r.rolagem, &r.rss, &r.linhas, &r.feitas, &r.buscaPublicada, &r.quadroMediano,
                  &r.subida, &r.subidaMediana);
  g_free(saida);
  return lidos == 12;
}

} // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "needs an X server (xvfb-run -a)\n");
    return 1;
  }
  if (argc == 3) return medirAqui(std::atoi(argv[1]), std::atoi(argv[2]));
  Resultado p, g;
  if (!rodarFilho(argv[0], "100", "2", p) || !rodarFilho(argv[0], "10000", "200", g)) {
    std::fprintf(stderr, "a measuring run failed\n");
    return 1;
  }
  auto linha = [](const char* nome, double mp, double mg) {
    std::printf("  %-40s %9.1f ms %9.1f ms   x%.2f\n", nome, mp, mg, mp > 0 ? mg / mp : 0.0);
  };
  std::printf("lateral: 100 conversas em 2 pastas | 10.000 em 200 (medianas de %d rodadas)\n", kRodadas);
  linha("carga da primeira pagina (banco)", p.carga, g.carga);
  linha("ate o primeiro quadro da lateral", p.quadro, g.quadro);
  linha("carregar a lista inteira ate redesenhar", p.inteira, g.inteira);
  linha("buscar uma palavra ate redesenhar", p.busca, g.busca);
  linha("  dos quais ate a lista publicada", p.buscaPublicada, g.buscaPublicada);
  linha("maior quadro rolando a lista inteira", p.rolagem, g.rolagem);
  std::printf("    (meta: x%.2f no maior quadro da rolagem)\n", kMetaDaRolagem);
  linha("  quadro mediano da rolagem", p.quadroMediano, g.quadroMediano);
  linha("maior quadro subindo a lista inteira", p.subida, g.subida);
  std::printf("    (meta: x%.2f no maior quadro da subida)\n", kMetaDaRolagem);
  linha("  quadro mediano da subida", p.subidaMediana, g.subidaMediana);
  std::printf("  linhas do modelo %zu | %zu; feitas ao fim da rolagem %zu | %zu\n", p.linhas, g.linhas, p.feitas, g.feitas);
  std::printf("  RSS no pico %ld KiB | %ld KiB\n", p.rss, g.rss);
  return 0;
}
