// Streams a 200 KB Markdown answer in 4-character deltas through
// MessageView / atualizarMessageView on a real window and prints the
// main-thread time per delta in the first and last quarter, the longest
// frame and how many times Markdown was parsed. Then streams a 44 KB answer
// a word every 4 ms with the main loop running and prints the process's CPU
// time per quarter of the stream.
#include <gtk/gtk.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "app/estado/app_state.hpp"
#include "base/tarefa.hpp"
#include "core/markdown/documento_markdown.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/cofre_seguro.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/message.hpp"
#include "ui/mensagem/corpo/pedaco_markdown.hpp"
#include "ui/mensagem/corpo/texto_assentado.hpp"
#include "ui/mensagem/message_view.hpp"
#include "ui/vista/ajudas_gtk.hpp"

using namespace zerezi;
using Relogio = std::chrono::steady_clock;

namespace {

// GdkWindows under `w`: every frame walks all of them, and destroying one
// scans a list as long, so their count is what a long answer costs a frame.
int janelasSob(GdkWindow* w) {
  int n = 1;
  for (GList* l = gdk_window_peek_children(w); l; l = l->next) n += janelasSob(GDK_WINDOW(l->data));
  return n;
}

class CofreVazio final : public CofreSeguro {
public:
  base::Tarefa<std::optional<std::string>> ler(std::string) override { co_return std::nullopt; }
  base::Tarefa<void> gravar(std::string, std::string) override { co_return; }
  base::Tarefa<void> apagar(std::string) override { co_return; }
};

std::string resposta(std::size_t alvo) {
  std::string s;
  for (int i = 0; s.size() < alvo; ++i) {
    s += "## Seção " + std::to_string(i) + "\n\n";
    s += "Um parágrafo com **negrito**, *itálico*, `código`, [um link](https://exemplo.com/" + std::to_string(i) +
         ") e https://outro.org/p" + std::to_string(i) + ". Mais texto para que a linha quebre na largura da janela "
         "como uma resposta de verdade faria.\n\n";
    s += "- item um\n- item dois com \\(x^" + std::to_string(i % 9) + "\\)\n- item três\n\n";
    if (i % 3 == 0) s += "```python\nfor i in range(10):\n    print(i * " + std::to_string(i) + ")\n```\n\n";
    if (i % 4 == 1) s += "| coluna | valor |\n|---|---:|\n| a | " + std::to_string(i) + " |\n| b | 2 |\n\n";
    if (i % 5 == 2) s += "> Uma citação curta.\n\n";
  }
  return s;
}

double cpuDaLinhaMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The longest main-loop iteration in the main thread's own CPU time since
// the last reset: what a frame waits for at worst on a machine that is not
// shared (the wall-clock figures here include the other processes' turns).
double gMaiorCpu = 0;
// Main-loop iterations over a frame (16 ms of wall time) since the last reset.
int gAcimaDeUmQuadro = 0;

// Runs the pending work; gives the longest single main-loop iteration, ms:
// what a frame waits for at worst.
double drenar() {
  double maior = 0;
  while (gtk_events_pending()) {
    const auto a = Relogio::now();
    const double c = cpuDaLinhaMs();
    gtk_main_iteration_do(FALSE);
    gMaiorCpu = std::max(gMaiorCpu, cpuDaLinhaMs() - c);
    const double ms = std::chrono::duration<double, std::milli>(Relogio::now() - a).count();
    if (ms > 16) ++gAcimaDeUmQuadro;
    maior = std::max(maior, ms);
  }
  return maior;
}

// The same until nothing has been pending for 200 ms: work spread over
// frames (a long code block drawn in slices) is counted to its end.
double drenarAteQuieto() {
  double maior = 0;
  auto ultima = Relogio::now();
  while (Relogio::now() - ultima < std::chrono::milliseconds(200)) {
    if (!gtk_events_pending()) {
      g_usleep(500);
      continue;
    }
    maior = std::max(maior, drenar());
    ultima = Relogio::now();
  }
  return maior;
}

double media(const std::vector<double>& v, std::size_t de, std::size_t ate) {
  if (ate <= de) return 0;
  return std::accumulate(v.begin() + long(de), v.begin() + long(ate), 0.0) / double(ate - de);
}

double percentil(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

// Main-thread time per phase of the toplevel's frames: the tick callbacks
// (blocks made), the layout (styles validated, sizes given) and the paint,
// each summed over the frames and its longest single frame, to tell which
// phase fills a frame that runs over.
struct FasesDoQuadro {
  double marca = 0, inicio = 0;
  double soma[3] = {};
  double maior[3] = {};
  int quadros = 0;
  int acimaDeUmQuadro = 0; // frames over 16 ms of main-thread CPU

  void fechar(int fase) {
    const double agora = cpuDaLinhaMs();
    soma[fase] += agora - marca;
    maior[fase] = std::max(maior[fase], agora - marca);
    marca = agora;
    if (fase == 2 && agora - inicio > 16) ++acimaDeUmQuadro;
  }
  // Handlers connected "after" run after the toolkit's own, even those it
  // connects later (the resize pass, the widgets' ticks): each mark closes
  // the phase just run.
  void seguir(GtkWidget* janela) {
    GdkFrameClock* relogio = gtk_widget_get_frame_clock(janela);
    if (!relogio) return;
    g_signal_connect(relogio, "before-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer d) {
                       auto& f = *static_cast<FasesDoQuadro*>(d);
                       f.marca = f.inicio = cpuDaLinhaMs();
                       ++f.quadros;
                     }),
                     this);
    g_signal_connect_after(relogio, "update",
                     G_CALLBACK(+[](GdkFrameClock*, gpointer d) { static_cast<FasesDoQuadro*>(d)->fechar(0); }), this);
    g_signal_connect_after(relogio, "layout",
                     G_CALLBACK(+[](GdkFrameClock*, gpointer d) { static_cast<FasesDoQuadro*>(d)->fechar(1); }), this);
    g_signal_connect_after(relogio, "paint",
                     G_CALLBACK(+[](GdkFrameClock*, gpointer d) { static_cast<FasesDoQuadro*>(d)->fechar(2); }), this);
  }
  void soltar(GtkWidget* janela) {
    if (GdkFrameClock* relogio = gtk_widget_get_frame_clock(janela))
      g_signal_handlers_disconnect_by_data(relogio, this);
  }
  void imprimir() const {
    std::printf("  frames %d, %d over 16 ms; main-thread CPU ms, sum (longest frame): ticks %.1f (%.1f), layout %.1f "
                "(%.1f), paint %.1f (%.1f)\n",
                quadros, acimaDeUmQuadro, soma[0], maior[0], soma[1], maior[1], soma[2], maior[2]);
  }
};

} // namespace

// The answer opened from the history: built whole, not streaming. `noFim`:
// in a list that keeps its end in view, as the chat opens a conversation;
// otherwise at its start. Then read through a screen at a time to its
// other end, as a person scrolling would, each step given its frames.
void abrirDoHistorico(AppState& estado, EntradasDaMensagem& e, bool noFim) {
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), 800, 900);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_container_add(GTK_CONTAINER(janela), rolagem);
  gtk_widget_show_all(janela);
  drenar();
  GtkAdjustment* ajuste = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(rolagem));
  // Read from the end, the view keeps its distance from it as blocks are
  // made above it, as the chat keeps what is read in place.
  static double distanciaDoFim = 0;
  distanciaDoFim = noFim ? 0 : -1;
  gtk::marcarQueSegueOFim(rolagem, noFim);
  g_signal_connect(ajuste, "changed", G_CALLBACK(+[](GtkAdjustment* a, gpointer) {
                     if (distanciaDoFim >= 0)
                       gtk_adjustment_set_value(a, gtk_adjustment_get_upper(a) - gtk_adjustment_get_page_size(a) -
                                                       distanciaDoFim);
                   }),
                   nullptr);
  FasesDoQuadro fases;
  fases.seguir(janela);
  const auto h = Relogio::now();
  const double ch = cpuDaLinhaMs();
  GtkWidget* vista = MessageView(estado, e);
  gtk_container_add(GTK_CONTAINER(rolagem), vista);
  const double criacao = std::chrono::duration<double, std::milli>(Relogio::now() - h).count();
  const double criacaoCpu = cpuDaLinhaMs() - ch;
  gMaiorCpu = 0;
  gAcimaDeUmQuadro = 0;
  const double maiorAoAbrir = std::max(criacao, drenarAteQuieto());
  std::printf("opened from history at its %s, ms: %.3f to the last work; longest iteration %.3f (building the view "
              "%.3f); in main-thread CPU time %.3f (building the view %.3f); %d iterations over 16 ms (goal: none)\n",
              noFim ? "end" : "start", std::chrono::duration<double, std::milli>(Relogio::now() - h).count() - 200,
              maiorAoAbrir, criacao, std::max(gMaiorCpu, criacaoCpu), criacaoCpu, gAcimaDeUmQuadro);
  fases.soltar(janela);
  fases.imprimir();

  gtk::marcarQueSegueOFim(rolagem, false);
  FasesDoQuadro fasesDaLeitura;
  fasesDaLeitura.seguir(janela);
  gMaiorCpu = 0;
  gAcimaDeUmQuadro = 0;
  double maior = 0;
  int passos = 0;
  int maisJanelas = 0;
  const auto r = Relogio::now();
  for (;;) {
    const double antes = gtk_adjustment_get_value(ajuste);
    const double alturaAntes = gtk_adjustment_get_upper(ajuste);
    const double pagina = gtk_adjustment_get_page_size(ajuste);
    if (noFim) distanciaDoFim = std::min(distanciaDoFim + pagina, alturaAntes - pagina);
    gtk_adjustment_set_value(ajuste, noFim ? alturaAntes - pagina - distanciaDoFim : antes + pagina);
    ++passos;
    const int acima = gAcimaDeUmQuadro;
    double maiorDoPasso = 0;
    // A person reads a screen for longer than this; the blocks ahead are
    // made meanwhile.
    const auto ate = Relogio::now() + std::chrono::milliseconds(100);
    while (Relogio::now() < ate) {
      maiorDoPasso = std::max(maiorDoPasso, drenar());
      g_usleep(500);
    }
    maior = std::max(maior, maiorDoPasso);
    maisJanelas = std::max(maisJanelas, janelasSob(gtk_widget_get_window(janela)));
    if (std::getenv("BENCH_PASSOS")) {
      int vistas = 0;
      std::vector<GtkWidget*> pilha{vista};
      while (!pilha.empty()) {
        GtkWidget* w = pilha.back();
        pilha.pop_back();
        vistas += GTK_IS_TEXT_VIEW(w);
        if (GTK_IS_CONTAINER(w) && !GTK_IS_TEXT_VIEW(w)) {
          GList* f = gtk_container_get_children(GTK_CONTAINER(w));
          for (GList* i = f; i; i = i->next) pilha.push_back(GTK_WIDGET(i->data));
          g_list_free(f);
        }
      }
      std::printf("    screen %d at %.0f of %.0f: longest %.1f ms, %d over 16 ms; %d text views\n", passos,
                  gtk_adjustment_get_value(ajuste), gtk_adjustment_get_upper(ajuste), maiorDoPasso,
                  gAcimaDeUmQuadro - acima, vistas);
    }
    const double agora = gtk_adjustment_get_value(ajuste);
    const bool naBorda = noFim ? agora <= 0.5 : agora >= gtk_adjustment_get_upper(ajuste) - pagina - 0.5;
    // At the edge with nothing made in the last step: read through.
    if (naBorda && std::abs(gtk_adjustment_get_upper(ajuste) - alturaAntes) < 0.5) break;
  }
  distanciaDoFim = -1;
  fasesDaLeitura.soltar(janela);
  std::printf("  read through to its %s a screen at a time: %d screens in %.0f ms; longest iteration %.3f, in CPU "
              "time %.3f; %d iterations over 16 ms\n",
              noFim ? "start" : "end", passos, std::chrono::duration<double, std::milli>(Relogio::now() - r).count(),
              maior, gMaiorCpu, gAcimaDeUmQuadro);
  std::printf("  windows under the toplevel while reading, at most: %d\n  ", maisJanelas);
  fasesDaLeitura.imprimir();
  gtk_widget_destroy(janela);
  drenar();
}

void medir(AppState& estado, const std::string& texto, const char* titulo) {
  std::printf("== %s\n", titulo);

  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), 800, 900);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_container_add(GTK_CONTAINER(janela), rolagem);
  Message m("bench", "c1", "assistant", {ContentPart::text("")}, 0, 0);
  m.status = "streaming";
  EntradasDaMensagem e;
  e.message = &m;
  e.transmitindo = true;
  GtkWidget* vista = MessageView(estado, e);
  gtk_container_add(GTK_CONTAINER(rolagem), vista);
  gtk_widget_show_all(janela);
  drenar();
  FasesDoQuadro fases;
  fases.seguir(janela);

  std::vector<double> porDelta, atualizacao;
  double maiorIteracao = 0;
  porDelta.reserve(texto.size() / 4 + 1);
  GtkWidget* corpo = nullptr;
  const std::size_t analisesAntes = markdown::contagemDeAnalises();
  gMaiorCpu = 0;
  gAcimaDeUmQuadro = 0;
  double maiorCpuNaAtualizacao = 0;
  for (std::size_t fim = 4; fim <= texto.size() + 3; fim += 4) {
    const std::size_t n = std::min(fim, texto.size());
    m.parts = {ContentPart::text(texto.substr(0, n))};
    const auto a = Relogio::now();
    const double ca = cpuDaLinhaMs();
    atualizarMessageView(vista, e);
    maiorCpuNaAtualizacao = std::max(maiorCpuNaAtualizacao, cpuDaLinhaMs() - ca);
    const auto b = Relogio::now();
    if (b - a > std::chrono::milliseconds(16)) ++gAcimaDeUmQuadro;
    const int acimaAntes = gAcimaDeUmQuadro;
    const FasesDoQuadro antes = fases;
    const double cpuDaChamada = cpuDaLinhaMs() - ca;
    maiorIteracao = std::max(maiorIteracao, drenar() + std::chrono::duration<double, std::milli>(b - a).count());
    const auto c = Relogio::now();
    // Where each iteration over a frame fell: the byte, whether inside a
    // code fence, and the main-thread time of the update call and of each
    // phase of the frames drawn after it.
    if (gAcimaDeUmQuadro > acimaAntes || std::chrono::duration<double, std::milli>(b - a).count() > 16) {
      std::size_t cercas = 0;
      for (std::size_t k = texto.find("```"); k != std::string::npos && k < n; k = texto.find("```", k + 3)) ++cercas;
      std::printf("  over a frame at byte %zu (%s): update %.1f ms wall, %.1f CPU; then ticks %.1f, layout %.1f, "
                  "paint %.1f ms CPU\n",
                  n, cercas % 2 ? "in a code fence" : "outside code",
                  std::chrono::duration<double, std::milli>(b - a).count(), cpuDaChamada,
                  fases.soma[0] - antes.soma[0], fases.soma[1] - antes.soma[1], fases.soma[2] - antes.soma[2]);
    }
    // The reveal is off, as the platform's no-animation setting does: every
    // delta is drawn at once, the most work a delta can cost.
    if (!corpo) {
      std::vector<GtkWidget*> pilha{vista};
      while (!pilha.empty() && !corpo) {
        GtkWidget* w = pilha.back();
        pilha.pop_back();
        if (std::string(gtk_widget_get_name(w)) == "resposta-transmitida") corpo = w;
        else if (GTK_IS_CONTAINER(w)) {
          GList* f = gtk_container_get_children(GTK_CONTAINER(w));
          for (GList* i = f; i; i = i->next) pilha.push_back(GTK_WIDGET(i->data));
          g_list_free(f);
        }
      }
      if (corpo) definirSemAnimacaoDaResposta(corpo, true);
    }
    atualizacao.push_back(std::chrono::duration<double, std::milli>(b - a).count());
    porDelta.push_back(std::chrono::duration<double, std::milli>(c - a).count());
  }
  fases.soltar(janela);
  const std::size_t analises = markdown::contagemDeAnalises() - analisesAntes;
  const std::size_t q = porDelta.size() / 4;
  std::printf("answer: %zu bytes, %zu deltas of 4 bytes\n", texto.size(), porDelta.size());
  std::printf("update call, mean ms: first quarter %.4f, last quarter %.4f\n", media(atualizacao, 0, q),
              media(atualizacao, porDelta.size() - q, porDelta.size()));
  std::printf("update call, p99 ms: first quarter %.3f, last quarter %.3f; longest %.3f\n",
              percentil({atualizacao.begin(), atualizacao.begin() + long(q)}, 0.99),
              percentil({atualizacao.end() - long(q), atualizacao.end()}, 0.99),
              *std::max_element(atualizacao.begin(), atualizacao.end()));
  std::printf("update + pending GTK work, mean ms: first quarter %.4f, last quarter %.4f\n", media(porDelta, 0, q),
              media(porDelta, porDelta.size() - q, porDelta.size()));
  std::printf("update + pending GTK work, p99 ms: first quarter %.3f, last quarter %.3f\n",
              percentil({porDelta.begin(), porDelta.begin() + long(q)}, 0.99),
              percentil({porDelta.end() - long(q), porDelta.end()}, 0.99));
  std::printf("longest frame ms: %.3f\n", *std::max_element(porDelta.begin(), porDelta.end()));
  std::printf("longest main-loop iteration ms (update included): %.3f; in main-thread CPU time %.3f; "
              "%d iterations over 16 ms (goal: none)\n",
              maiorIteracao, std::max(gMaiorCpu, maiorCpuNaAtualizacao), gAcimaDeUmQuadro);
  std::printf("markdown parses: %zu (deltas %zu)\n", analises, porDelta.size());

  const auto a = Relogio::now();
  const double ca = cpuDaLinhaMs();
  m.status = "completed";
  e.transmitindo = false;
  atualizarMessageView(vista, e);
  const double chamada = std::chrono::duration<double, std::milli>(Relogio::now() - a).count();
  const double chamadaCpu = cpuDaLinhaMs() - ca;
  gMaiorCpu = 0;
  const double maiorNoFim = std::max(chamada, drenarAteQuieto());
  std::printf("end of stream (final look), ms: %.3f to the last work; longest iteration %.3f (the update call %.3f); "
              "in main-thread CPU time %.3f (the update call %.3f)\n",
              std::chrono::duration<double, std::milli>(Relogio::now() - a).count() - 200, maiorNoFim, chamada,
              std::max(gMaiorCpu, chamadaCpu), chamadaCpu);
  gtk_widget_destroy(janela);
  drenar();

  abrirDoHistorico(estado, e, true);
}

std::string respostaDeCodigoETabelas(std::size_t alvo) {
  std::string s;
  for (int i = 0; s.size() < alvo; ++i) {
    s += "### Passo " + std::to_string(i) + "\n\nO passo " + std::to_string(i) +
         " lê a tabela, calcula o total e mostra o resultado em **negrito** com `valor` ao lado.\n\n";
    s += "```cpp\nint passo" + std::to_string(i) + "(const std::vector<int>& v) {\n  int total = 0;\n"
         "  for (int x : v) total += x * " + std::to_string(i) + ";\n  return total;\n}\n```\n\n";
    s += "| nome | valor | nota |\n|---|---:|---|\n| a | " + std::to_string(i) + " | curta |\n| b | " +
         std::to_string(i * 2) + " | outra |\n\n";
  }
  return s;
}

// PSS of this process and of those it started (the formula typesetter and
// WebKit's), kB: what the answer view holds, to set beside a browser's.
long pssDaArvoreKb(long* processos) {
  std::map<long, std::vector<long>> filhos;
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    const std::string nome = e.path().filename();
    if (nome.find_first_not_of("0123456789") != std::string::npos) continue;
    FILE* f = std::fopen((e.path() / "stat").c_str(), "r");
    if (!f) continue;
    char linha[1024] = {};
    const std::size_t n = std::fread(linha, 1, sizeof linha - 1, f);
    std::fclose(f);
    const char* fecha = std::strrchr(linha, ')');
    if (!n || !fecha) continue;
    char estado = 0;
    long pai = 0;
    if (std::sscanf(fecha + 2, "%c %ld", &estado, &pai) == 2) filhos[pai].push_back(std::stol(nome));
  }
  long soma = 0;
  *processos = 0;
  std::vector<long> pilha{long(getpid())};
  while (!pilha.empty()) {
    const long p = pilha.back();
    pilha.pop_back();
    for (long f : filhos[p]) pilha.push_back(f);
    FILE* f = std::fopen(("/proc/" + std::to_string(p) + "/smaps_rollup").c_str(), "r");
    if (!f) continue;
    char linha[256];
    long kb = 0;
    while (std::fgets(linha, sizeof linha, f))
      if (std::sscanf(linha, "Pss: %ld kB", &kb) == 1) {
        soma += kb;
        ++*processos;
        break;
      }
    std::fclose(f);
  }
  return soma;
}

double cpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3) + (double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3);
}

// A word every 4 ms with the reveal on, as the open chat receives it: the
// process's CPU time per quarter of the words, main loop and all.
void medirCpu(AppState& estado, const std::string& texto) {
  std::printf("== %zu KB answer of code and tables, a word every 4 ms, reveal on\n", texto.size() / 1024);
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), 800, 900);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_container_add(GTK_CONTAINER(janela), rolagem);
  Message m("bench", "c1", "assistant", {ContentPart::text("")}, 0, 0);
  m.status = "streaming";
  EntradasDaMensagem e;
  e.message = &m;
  e.transmitindo = true;
  GtkWidget* vista = MessageView(estado, e);
  gtk_container_add(GTK_CONTAINER(rolagem), vista);
  gtk_widget_show_all(janela);
  drenar();

  std::vector<std::size_t> cortes; // the end of every word
  for (std::size_t i = 0; i < texto.size();) {
    std::size_t j = texto.find_first_of(" \n", i);
    j = j == std::string::npos ? texto.size() : j + 1;
    cortes.push_back(j);
    i = j;
  }
  struct Estado {
    Message* m;
    EntradasDaMensagem* e;
    GtkWidget* vista;
    const std::string* texto;
    std::vector<std::size_t>* cortes;
    std::size_t proxima = 0;
    std::vector<double> marcas;
    std::vector<Relogio::time_point> horas;
    GMainLoop* laco;
  } est{&m, &e, vista, &texto, &cortes, 0, {}, {}, g_main_loop_new(nullptr, FALSE)};
  est.marcas.push_back(cpuMs());
  est.horas.push_back(Relogio::now());
  g_timeout_add(4, +[](gpointer d) -> gboolean {
    auto& s = *static_cast<Estado*>(d);
    const std::size_t n = s.cortes->size();
    s.m->parts = {ContentPart::text(s.texto->substr(0, (*s.cortes)[s.proxima]))};
    atualizarMessageView(s.vista, *s.e);
    ++s.proxima;
    if (s.proxima % (n / 4) == 0 && s.marcas.size() < 5) {
      s.marcas.push_back(cpuMs());
      s.horas.push_back(Relogio::now());
    }
    if (s.proxima < n) return G_SOURCE_CONTINUE;
    g_main_loop_quit(s.laco);
    return G_SOURCE_REMOVE;
  }, &est);
  g_main_loop_run(est.laco);
  g_main_loop_unref(est.laco);
  while (est.marcas.size() < 5) {
    est.marcas.push_back(cpuMs());
    est.horas.push_back(Relogio::now());
  }
  std::printf("answer: %zu bytes, %zu words\n", texto.size(), cortes.size());
  double quartos[4], porSegundo[4];
  for (int q = 0; q < 4; ++q) {
    quartos[q] = est.marcas[std::size_t(q) + 1] - est.marcas[std::size_t(q)];
    const double s = std::chrono::duration<double>(est.horas[std::size_t(q) + 1] - est.horas[std::size_t(q)]).count();
    porSegundo[q] = s > 0 ? quartos[q] / s : 0;
  }
  std::printf("CPU ms per quarter: %.1f %.1f %.1f %.1f\n", quartos[0], quartos[1], quartos[2], quartos[3]);
  std::printf("CPU ms per second per quarter: %.1f %.1f %.1f %.1f\n", porSegundo[0], porSegundo[1], porSegundo[2],
              porSegundo[3]);
  std::printf("last quarter / first, CPU per second: %.2f (goal <= 1.30)\n",
              porSegundo[0] > 0 ? porSegundo[3] / porSegundo[0] : 0);
  long processos = 0;
  const long pss = pssDaArvoreKb(&processos);
  std::printf("PSS at the end: %.1f MB in %ld processes\n", double(pss) / 1024, processos);
  std::printf("windows under the toplevel at the end: %d\n", janelasSob(gtk_widget_get_window(janela)));
  m.status = "completed";
  e.transmitindo = false;
  atualizarMessageView(vista, e);
  drenar();
  gtk_widget_destroy(janela);
  drenar();
}

// Main-thread cost of each kind of block on its own: 60 blocks of one kind
// made in one piece, then laid out and drawn in a window, per block. Tells
// which kind an opening from the history spends its frames on. Prose runs
// share one text view, so the two text cases are one view of 60 sections.
void medirPorTipoDeBloco() {
  const std::pair<const char*, std::string> tipos[] = {
      {"text with an inline formula", "Um parágrafo com **negrito** e `código`.\n\n- item com \\(x^2\\)\n- outro\n\n"},
      {"text without a formula", "Um parágrafo com **negrito** e `código`.\n\n- item um\n- outro\n\n"},
      {"code block", "```python\nfor i in range(10):\n    print(i)\n```\n\n"},
      {"table", "| coluna | valor |\n|---|---:|\n| a | 1 |\n| b | 2 |\n\n"},
      {"display formula", "$$\\frac{a}{b} + c^2$$\n\n"},
  };
  constexpr int kBlocos = 60;
  std::printf("== per block, main-thread CPU ms (%d blocks of one kind, text between them)\n", kBlocos);
  for (const auto& [nome, bloco] : tipos) {
    std::string md;
    for (int i = 0; i < kBlocos; ++i) md += bloco + "Texto " + std::to_string(i) + ".\n\n";
    GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 800, 900);
    GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_container_add(GTK_CONTAINER(janela), rolagem);
    gtk_widget_show_all(janela);
    drenar();
    // Still arriving: every block is made at once, none deferred.
    VistaDoPedaco pedaco(std::make_shared<ContextoDoMarkdown>(), "bench");
    std::map<std::string, int> contagens;
    const double a = cpuDaLinhaMs();
    pedaco.mostrar(md + "Fim.", true, contagens);
    const double feito = cpuDaLinhaMs();
    gtk_container_add(GTK_CONTAINER(rolagem), pedaco.widget());
    drenarAteQuieto();
    const double posto = cpuDaLinhaMs();
    // Each figure includes the short text block that follows the block.
    std::printf("  %-28s make+text %.2f, layout+paint+text %.2f\n", nome, (feito - a) / kBlocos, (posto - feito) / kBlocos);
    gtk_container_remove(GTK_CONTAINER(rolagem), pedaco.widget());
    gtk_widget_destroy(janela);
    drenar();
  }
}

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "needs a display\n");
    return 2;
  }
  const auto pasta = std::filesystem::temp_directory_path() / ("markdown-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(pasta);
  Store store(std::make_unique<CofreVazio>());
  base::rodar(store.init((pasta / "configuracoes.json").string()));
  Db db;
  {
    AppState estado(store, db);
    // A name picks one case: "prosa", "codigo" or "cpu" (then the answer's
    // size in KB, 44 unless given); "abrir" opens the 200 KB answer from the
    // history alone; "blocos" prices each kind of block.
    const std::string so = argc > 1 ? argv[1] : "";
    if (so.empty() || so == "prosa") medir(estado, resposta(200 * 1024), "200 KB answer of prose, lists, code, tables and math");
    // The same answer opened from the history alone, to profile it.
    if (so == "abrir") {
      std::printf("== 200 KB answer of prose, lists, code, tables and math\n");
      Message m("bench", "c1", "assistant", {ContentPart::text(resposta(200 * 1024))}, 0, 0);
      m.status = "completed";
      EntradasDaMensagem e;
      e.message = &m;
      // Again: the first pays for the grammars and the formula plug-in.
      abrirDoHistorico(estado, e, true);
      abrirDoHistorico(estado, e, true);
      abrirDoHistorico(estado, e, false);
    }
    if (so == "blocos") medirPorTipoDeBloco();
    // One fence that never settles: the tail is the whole block.
    std::string codigo = "```cpp\n";
    for (int i = 0; codigo.size() < 64 * 1024; ++i) codigo += "int valor" + std::to_string(i) + " = calcular(" + std::to_string(i) + ");\n";
    codigo += "```\n";
    if (so.empty() || so == "codigo") medir(estado, codigo, "64 KB answer that is one code block");
    const std::size_t kb = so == "cpu" && argc > 2 ? std::stoul(argv[2]) : 44;
    if (so.empty() || so == "cpu") medirCpu(estado, respostaDeCodigoETabelas(kb * 1024));
  }
  base::rodar(db.fechar());
  base::rodar(store.persistido());
  std::filesystem::remove_all(pasta);
  return 0;
}
