// The members tab of a team of 2,000 people, each with a photo served by the
// stand-in team service on loopback (a small PNG each), beside the same tab
// for a team of 2,000 people with initials only, in the same run. Measures
// the time from making the tab to its first frame with rows (goal: photos at
// most 1.5× initials) and the main loop's longest gap from that frame until
// every row is drawn and every photo has arrived (goal: 16 ms, one frame).
//
// Run: xvfb-run -a build/bench/membros_da_equipe/membros_da_equipe_bench [rounds]
#include <gtk/gtk.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "bench/comum/figura.hpp"
#include "bench/comum/fio_de_servico.hpp"
#include "bench/comum/sonda.hpp"
#include "bench/comum/widgets.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/equipe_estado.hpp"
#include "equipe/telas/abas_da_equipe.hpp"
#include "tests/fakes/equipes_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "ui/equipe/imagem_autorizada.hpp"

namespace {

using Relogio = std::chrono::steady_clock;
using nlohmann::json;

constexpr int kPessoas = 2000;

void girar(std::chrono::milliseconds quanto) {
  const auto fim = Relogio::now() + quanto;
  while (Relogio::now() < fim) g_main_context_iteration(nullptr, FALSE);
}

// Checks `cond` at most every 5 ms, so the check itself never makes a gap.
template <typename F> bool esperar(F cond, std::chrono::seconds limite = std::chrono::seconds(120)) {
  const auto fim = Relogio::now() + limite;
  auto proxima = Relogio::now();
  while (true) {
    if (Relogio::now() >= proxima) {
      if (cond()) return true;
      proxima = Relogio::now() + std::chrono::milliseconds(5);
    }
    if (Relogio::now() > fim) return false;
    g_main_context_iteration(nullptr, TRUE);
  }
}

void esperarQuadro(GtkWidget* janela) {
  bool pintou = false;
  GdkFrameClock* relogio = gtk_widget_get_frame_clock(janela);
  const gulong id = g_signal_connect(
      relogio, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer d) { *static_cast<bool*>(d) = true; }), &pintou);
  gtk_widget_queue_draw(janela);
  esperar([&] { return pintou; });
  g_signal_handler_disconnect(relogio, id);
}

// A 48×48 PNG in a colour of its own.
std::string png(int i) {
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 48, 48);
  gdk_pixbuf_fill(p, 0x10203000u + static_cast<guint32>(i * 2654435761u & 0xFFFFFF00u));
  gchar* bytes = nullptr;
  gsize n = 0;
  gdk_pixbuf_save_to_buffer(p, &bytes, &n, "png", nullptr, nullptr);
  std::string r(bytes, n);
  g_free(bytes);
  g_object_unref(p);
  return r;
}

// The list is looked up once per tab; the tab replaces it only on a redraw.
GtkWidget* listaVista = nullptr;

int linhas(GtkWidget* janela) {
  if (!listaVista) {
    listaVista = bancada::achar(janela, "equipe-lista-membros");
    if (listaVista) g_object_add_weak_pointer(G_OBJECT(listaVista), reinterpret_cast<gpointer*>(&listaVista));
  }
  GtkWidget* lista = listaVista;
  if (!lista || !gtk_widget_get_mapped(lista)) return 0;
  // Rows and dividers, block by block.
  int n = 0;
  GList* blocos = gtk_container_get_children(GTK_CONTAINER(lista));
  for (GList* b = blocos; b; b = b->next) {
    GtkWidget* bloco = GTK_IS_BIN(b->data) ? gtk_bin_get_child(GTK_BIN(b->data)) : GTK_WIDGET(b->data);
    GList* f = gtk_container_get_children(GTK_CONTAINER(bloco));
    n += static_cast<int>(g_list_length(f));
    g_list_free(f);
  }
  g_list_free(blocos);
  return n;
}

// Photos the service has sent, counted on its thread.
std::atomic<int> fotosServidas{0};

struct Medida {
  double quadro = 0;
  double lacuna = 0;
  double tudo = 0;
  double layout = 0;  // the longest layout of a frame meanwhile
  double pintura = 0; // the longest paint
  int longas = 0;     // gaps over 16 ms
  double somaDasLongas = 0;
};

Medida medir(GtkWidget* janela, const std::string& equipe, bool comFotos) {
  zerezi::esquecerImagensDaEquipe();
  const int fotosAntes = fotosServidas.load();
  zerezi::ResumoEquipe r;
  r.id = equipe;
  Medida m;
  const auto a = Relogio::now();
  GtkWidget* aba = zerezi::AbaMembrosDaEquipe(r, {});
  gtk_container_add(GTK_CONTAINER(janela), aba);
  gtk_widget_show(aba);
  if (!esperar([&] { return linhas(janela) > 0; })) {
    std::fprintf(stderr, "the rows never showed\n");
    std::exit(1);
  }
  esperarQuadro(janela);
  m.quadro = bancada::msDesde(a);
  {
    bancada::MaiorLacuna gap;
    // How many gaps went past one frame, and how long they were together.
    auto anterior = Relogio::now();
    bancada::Sonda longas([&] {
      const double ms = bancada::msDesde(anterior);
      anterior = Relogio::now();
      if (ms > 16) {
        ++m.longas;
        m.somaDasLongas += ms;
      }
      return true;
    });
    // Where a frame's time goes: its layout and its paint.
    struct Fases {
      gint64 inicio = 0, layout = 0;
      double maxLayout = 0, maxPaint = 0;
    } fases;
    GdkFrameClock* rel = gtk_widget_get_frame_clock(janela);
    gulong s1 = g_signal_connect(rel, "layout", G_CALLBACK(+[](GdkFrameClock*, gpointer d) {
                                   static_cast<Fases*>(d)->inicio = g_get_monotonic_time();
                                 }),
                                 &fases);
    gulong s2 = g_signal_connect_after(rel, "layout", G_CALLBACK(+[](GdkFrameClock*, gpointer d) {
                                         auto* f = static_cast<Fases*>(d);
                                         f->layout = g_get_monotonic_time();
                                         f->maxLayout = std::max(f->maxLayout, (f->layout - f->inicio) / 1000.0);
                                       }),
                                       &fases);
    gulong s3 = g_signal_connect(rel, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer d) {
                                   auto* f = static_cast<Fases*>(d);
                                   f->maxPaint = std::max(f->maxPaint, (g_get_monotonic_time() - f->layout) / 1000.0);
                                 }),
                                 &fases);
    // Every row (and its divider) drawn, and with photos every photo fetched.
    esperar([&] {
      return linhas(janela) >= 2 * kPessoas - 1 && (!comFotos || fotosServidas.load() - fotosAntes >= kPessoas);
    });
    girar(std::chrono::milliseconds(400));
    m.lacuna = gap.ms;
    m.layout = fases.maxLayout;
    m.pintura = fases.maxPaint;
    g_signal_handler_disconnect(rel, s1);
    g_signal_handler_disconnect(rel, s2);
    g_signal_handler_disconnect(rel, s3);
  }
  m.tudo = bancada::msDesde(a);
  gtk_widget_destroy(aba);
  girar(std::chrono::milliseconds(100));
  return m;
}

} // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "needs an X server (xvfb-run -a)\n");
    return 1;
  }
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

  // The service on a thread of its own: its work is no gap of the tab's loop.
  std::string comFotos, soIniciais;
  bancada::FioDeServico fio(
      [&](const bancada::FioDeServico::Pronto& pronto, const bancada::FioDeServico::Rodar& rodar) {
        fakes::ServicoDeConta servico;
        fakes::EquipesNaConta equipes(servico);
        equipes.conta("chave-bench", "bench", "Quem Mede", "bench@exemplo.com");
        comFotos = equipes.criarEquipe("bench", "Com fotos");
        soIniciais = equipes.criarEquipe("bench", "Só iniciais");
        for (int i = 0; i < kPessoas; ++i) {
          const std::string a = "f" + std::to_string(i), b = "i" + std::to_string(i);
          equipes.pessoa(a, "Pessoa com foto " + std::to_string(i), a + "@exemplo.com");
          equipes.fotoDaPessoa(a, png(i));
          // Served by a route of its own, so the benchmark counts what went out.
          servico.responder("GET", "/zu/equipe/pessoa/" + a + "/foto", [bytes = png(i)](const fakes::PedidoAoServico&) {
            ++fotosServidas;
            return fakes::RespostaDoServico{200, bytes, {{"Content-Type", "image/png"}}};
          });
          equipes.membro(comFotos, a, i % 50 == 0 ? "admin" : "membro", {{"online", i % 7 == 0}});
          equipes.pessoa(b, "Pessoa sem foto " + std::to_string(i), b + "@exemplo.com");
          equipes.membro(soIniciais, b, i % 50 == 0 ? "admin" : "membro", {{"online", i % 7 == 0}});
        }
        pronto(servico.endereco());
        rodar();
      });
  const std::string endereco = fio.endereco();
  zerezi::ContextoDaContaApi::definirLeitor([endereco] {
    return zerezi::ContaEmUso{endereco, "bench", "conta-zerezi"};
  });
  zerezi::EquipeApi::usarChave([](std::string) -> base::Tarefa<std::string> { co_return "chave-bench"; });
  zerezi::EquipeEstado::instance().usar({.contaAtual = []() -> std::optional<std::string> { return "bench"; }});

  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), 1280, 900);
  gtk_widget_show_all(janela);
  girar(std::chrono::milliseconds(300));

  bancada::Figura quadroFotos, quadroIniciais, lacunaFotos, lacunaIniciais, tudoFotos, tudoIniciais, layout, pintura,
      longas, somaDasLongas;
  for (int i = 0; i < rodadas; ++i) {
    const auto s = medir(janela, soIniciais, false);
    quadroIniciais.somar(s.quadro);
    lacunaIniciais.somar(s.lacuna);
    tudoIniciais.somar(s.tudo);
    const auto f = medir(janela, comFotos, true);
    quadroFotos.somar(f.quadro);
    lacunaFotos.somar(f.lacuna);
    tudoFotos.somar(f.tudo);
    layout.somar(f.layout);
    longas.somar(f.longas);
    somaDasLongas.somar(f.somaDasLongas);
    pintura.somar(f.pintura);
  }
  std::printf("membros_da_equipe: %d pessoas, %d rodadas\n", kPessoas, rodadas);
  std::printf("  primeiro quadro: com fotos %.1f ms, só iniciais %.1f ms, razão %.2f× (meta ≤ 1,5×)\n",
              quadroFotos.mediana(), quadroIniciais.mediana(), quadroFotos.mediana() / quadroIniciais.mediana());
  std::printf("  maior lacuna até tudo chegar: com fotos %.2f ms (pior %.2f), só iniciais %.2f ms (meta ≤ 16 ms)\n",
              lacunaFotos.mediana(), lacunaFotos.pior(), lacunaIniciais.mediana());
  std::printf("  todas as linhas (e fotos) prontas: com fotos %.0f ms, só iniciais %.0f ms\n", tudoFotos.mediana(),
              tudoIniciais.mediana());
  std::printf("  com fotos, o quadro mais longo: layout %.1f ms, pintura %.1f ms; %.0f lacunas acima de 16 ms, "
              "%.0f ms ao todo\n",
              layout.mediana(), pintura.mediana(), longas.mediana(), somaDasLongas.mediana());
  gtk_widget_destroy(janela);
  girar(std::chrono::milliseconds(100));
  zerezi::EquipeEstado::instance().usar({});
  zerezi::EquipeApi::usarChave({});
  zerezi::ContextoDaContaApi::definirLeitor({});
  zerezi::EquipeApi::esquecer();
  fio.parar();
  return 0;
}
