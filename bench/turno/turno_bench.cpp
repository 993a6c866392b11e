// Streams a 200 KB answer from the fake provider on loopback through
// MotorDeTurnos::send into the open conversation and reports:
//   - main-thread CPU time per delta in the first and in the last quarter of
//     the answer (it must not grow with the answer's length);
//   - the longest gap of the main loop while streaming;
//   - database writes of the live message per second (at most 4);
//   - peak RSS before and after the long answer, and the heap in use while
//     it streams (the process's own libraries are most of the RSS);
//   - the time from send to the first delta reaching the live message, with
//     a provider that answers at once (median of 20 runs);
//   - with a display: the time from Enter in the chat page's compose box to
//     the first frame that paints the answer's first characters.
//
// Run: [xvfb-run -a] build/bench/turno/turno_bench [kilobytes, default 200]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <glib.h>
#include <gtk/gtk.h>
#include <nlohmann/json.hpp>
#include <malloc.h>
#include <sys/resource.h>

#include "app/estado/familias/modos.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "bench/comum/ambiente.hpp"
#include "bench/comum/sonda.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "tests/data/preferencias/apoio.hpp"
#include "tests/fakes/provedor_de_ia.hpp"
#include "ui/chat/chat_page.hpp"

namespace {

using namespace zerezi;
using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;
using ojson = nlohmann::ordered_json;

double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double cpuDaThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

std::string linhaSse(const ojson& chunk) { return "data: " + chunk.dump() + "\n\n"; }

struct Corpo {
  std::vector<std::string> pedacos;
  std::size_t deltas = 0;
  std::size_t texto = 0;
};

// Deltas of ~40 bytes with multi-byte characters, grouped into chunks.
Corpo corpoDeTexto(std::size_t tamanho, std::size_t porPedaco) {
  Corpo c;
  std::string atual;
  const std::string base = "Olá, ação — 日本語 😀 texto ";
  for (int i = 0; c.texto < tamanho; ++i) {
    const std::string d = base + std::to_string(i) + "\n";
    atual += linhaSse({{"choices", {{{"index", 0}, {"delta", {{"content", d}}}}}}});
    c.texto += d.size();
    ++c.deltas;
    if (atual.size() >= porPedaco) c.pedacos.push_back(std::move(atual)), atual.clear();
  }
  atual += linhaSse({{"choices", {{{"index", 0}, {"delta", ojson::object()}, {"finish_reason", "stop"}}}}});
  atual += "data: [DONE]\n\n";
  c.pedacos.push_back(std::move(atual));
  return c;
}

struct Ambiente : bancada::Ambiente {
  fakes::ProvedorDeIa provedor;

  Ambiente() : bancada::Ambiente("turno-bench") { usarProvedor(provedor.endereco() + "/v1"); }

  std::string abrirNova() {
    Conversation c(NucleoDoEstado::newId(), "", "", "", "Nova conversa", NucleoDoEstado::nowMs(),
                   NucleoDoEstado::nowMs());
    base::rodar(db->upsertConversation(c));
    base::rodar(
        operacoesDaBiblioteca(*estado).openConversation(c.id(), {.notify = false, .persistirComoAtiva = false}));
    return c.id();
  }
};

using bancada::Sonda;

double picoRssMb() {
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  return uso.ru_maxrss / 1024.0;
}

// The heap in use now, over every arena.
double heapMb() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

void fluxoLongo(std::size_t tamanho) {
  Ambiente amb;
  const std::string id = amb.abrirNova();
  Corpo corpo = corpoDeTexto(tamanho, 2048);
  std::vector<fakes::PedacoDoFluxo> pedacos;
  for (auto& p : corpo.pedacos) pedacos.push_back({p, 8ms});
  fakes::RoteiroDaResposta r;
  r.pedacos = pedacos;
  amb.provedor.responder("POST", "/v1/chat/completions", r);

  struct Amostra {
    double cpu;
    std::size_t bytes;
  };
  std::vector<Amostra> amostras;
  std::vector<Relogio::time_point> escritas, fechamento;
  std::int64_t vistas = 0;
  double maiorLacuna = 0;
  const double heapAntes = heapMb();
  const double picoAntes = picoRssMb();
  double maiorHeap = heapAntes;
  auto ultimo = Relogio::now();
  bool ativo = true;
  Sonda sonda([&] {
    const auto agora = Relogio::now();
    maiorLacuna = std::max(maiorLacuna, ms(agora - ultimo) - 1.0);
    maiorHeap = std::max(maiorHeap, heapMb());
    ultimo = agora;
    auto it = motorDeTurnos(*amb.estado).sessoes.find(id);
    if (it != motorDeTurnos(*amb.estado).sessoes.end()) {
      amostras.push_back({cpuDaThreadMs(), it->second->resposta.size()});
      // Writes once the whole text is in are the stream's closing ones.
      const bool completa = it->second->resposta.size() >= corpo.texto;
      for (; vistas < it->second->escritas; ++vistas) (completa ? fechamento : escritas).push_back(agora);
    }
    return ativo;
  });

  const auto inicio = Relogio::now();
  base::rodar(motorDeTurnos(*amb.estado).send("Escreva bastante", {}));
  const auto fim = Relogio::now();
  ativo = false;

  // CPU per delta in a quarter: deltas are alike, so bytes stand for them.
  const double porDelta = static_cast<double>(corpo.texto) / static_cast<double>(corpo.deltas);
  auto quarto = [&](double de, double ate) {
    const auto a =
        std::find_if(amostras.begin(), amostras.end(), [&](const Amostra& s) { return s.bytes >= de * corpo.texto; });
    const auto b =
        std::find_if(amostras.begin(), amostras.end(), [&](const Amostra& s) { return s.bytes >= ate * corpo.texto; });
    if (a == amostras.end() || b == amostras.end() || b->bytes <= a->bytes) return 0.0;
    return (b->cpu - a->cpu) * 1000.0 / ((b->bytes - a->bytes) / porDelta);
  };
  // The stream ends with two writes that are no partial saves: the
  // listener's closing one and the final save of the finished turn.

  int maiorPorSegundo = 0;
  for (std::size_t i = 0; i < escritas.size(); ++i) {
    int n = 0;
    for (std::size_t j = i; j < escritas.size() && escritas[j] - escritas[i] < 1s; ++j) ++n;
    maiorPorSegundo = std::max(maiorPorSegundo, n);
  }
  const auto msgs = base::rodar(amb.db->listMessages(id));
  const bool inteira =
      !msgs.empty() && msgs.back().status == "completed" && msgs.back().text().size() + 1 >= corpo.texto;

  std::printf("answer: %zu bytes in %zu deltas, %zu chunks; streamed in %.0f "
              "ms; stored whole: %s\n",
              corpo.texto, corpo.deltas, corpo.pedacos.size(), ms(fim - inicio), inteira ? "yes" : "NO");
  std::printf("main-thread CPU per delta: first quarter %.2f us, last quarter "
              "%.2f us\n",
              quarto(0.0, 0.25), quarto(0.75, 1.0));
  std::printf("longest main-loop gap while streaming: %.2f ms\n", maiorLacuna);
  std::printf("partial writes while streaming: %zu, at most %d in any second "
              "(%.2f per second on average), then %zu closing ones (the listener's and the final save)\n",
              escritas.size(), maiorPorSegundo, escritas.size() / std::max(0.001, ms(fim - inicio) / 1000.0),
              fechamento.size());
  std::printf("memory: peak RSS %.1f MB before the turn, %.1f MB after it; heap in use %.1f MB before, at most "
              "%.1f MB while streaming\n",
              picoAntes, picoRssMb(), heapAntes, maiorHeap);
}

// Watches, on every pass of the loop, for the first text of one answer.
struct PrimeiroTexto {
  AppState* estado;
  std::string id;
  Relogio::time_point inicio;
  std::optional<double> ms_;

  static gboolean olhar(gpointer p) {
    auto& v = *static_cast<PrimeiroTexto*>(p);
    const Message* viva = motorDeTurnos(*v.estado).respostaVivaDe(v.id);
    if (!v.ms_ && viva && !viva->text().empty()) v.ms_ = ms(Relogio::now() - v.inicio);
    return G_SOURCE_CONTINUE;
  }
};

void primeiroDelta() {
  Ambiente amb;
  amb.provedor.responder(
      "POST", "/v1/chat/completions",
      fakes::RoteiroDaResposta::emPedacos(fakes::formato::sseOpenAi({fakes::formato::deltaOpenAi("Oi!")})));
  std::vector<double> aoTexto, aoAviso;
  for (int i = 0; i < 20; ++i) {
    PrimeiroTexto vigia{amb.estado.get(), amb.abrirNova(), Relogio::now(), std::nullopt};
    std::optional<double> aviso;
    // The page draws the live answer, or the open list once the turn is over.
    auto ouvinte = nucleo(*amb.estado).adicionarOuvinte([&] {
      const Message* v = motorDeTurnos(*amb.estado).respostaVivaDe(vigia.id);
      const bool naLista = !nucleo(*amb.estado).messages.empty() &&
                           nucleo(*amb.estado).messages.back().role == "assistant" &&
                           !nucleo(*amb.estado).messages.back().text().empty();
      if (!aviso && ((v && !v->text().empty()) || naLista)) aviso = ms(Relogio::now() - vigia.inicio);
    });
    const guint sonda = g_idle_add_full(G_PRIORITY_DEFAULT, &PrimeiroTexto::olhar, &vigia, nullptr);
    vigia.inicio = Relogio::now();
    base::rodar(motorDeTurnos(*amb.estado).send("Oi", {}));
    g_source_remove(sonda);
    nucleo(*amb.estado).removerOuvinte(ouvinte);
    if (vigia.ms_) aoTexto.push_back(*vigia.ms_);
    if (aviso) aoAviso.push_back(*aviso);
  }
  auto mediana = [](std::vector<double> v) {
    if (v.empty()) return -1.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::printf("send to the first delta in the live message: median %.2f ms; to "
              "the first notification after which "
              "the page can draw it: median %.2f ms (20 runs)\n",
              mediana(aoTexto), mediana(aoAviso));
}

GtkWidget* acharPorNome(GtkWidget* w, const std::string& nome) {
  if (nome == gtk_widget_get_name(w)) return w;
  if (!GTK_IS_CONTAINER(w)) return nullptr;
  GtkWidget* achado = nullptr;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(w));
  for (GList* l = filhos; l && !achado; l = l->next) achado = acharPorNome(GTK_WIDGET(l->data), nome);
  g_list_free(filhos);
  return achado;
}

// Whether a text view under `w` shows `texto`.
bool mostra(GtkWidget* w, const std::string& texto) {
  if (GTK_IS_TEXT_VIEW(w) && gtk_widget_get_mapped(w)) {
    GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(w));
    GtkTextIter i, f;
    gtk_text_buffer_get_bounds(b, &i, &f);
    gchar* t = gtk_text_buffer_get_text(b, &i, &f, FALSE);
    const bool sim = std::string(t).find(texto) != std::string::npos;
    g_free(t);
    if (sim) return true;
  }
  if (!GTK_IS_CONTAINER(w)) return false;
  bool sim = false;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(w));
  for (GList* l = filhos; l && !sim; l = l->next) sim = mostra(GTK_WIDGET(l->data), texto);
  g_list_free(filhos);
  return sim;
}

void enterAteATela() {
  if (!gtk_init_check(nullptr, nullptr)) {
    std::printf("Enter to the first characters on screen: skipped (no display)\n");
    return;
  }
  Ambiente amb;
  amb.provedor.responder(
      "POST", "/v1/chat/completions",
      fakes::RoteiroDaResposta::emPedacos(fakes::formato::sseOpenAi({fakes::formato::deltaOpenAi("Olá, tudo bem!")})));
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), 1200, 800);
  amb.abrirNova();
  modosDaConversa(*amb.estado).escolherSoConversar();
  GtkWidget* pagina = ChatPage(*amb.estado);
  gtk_container_add(GTK_CONTAINER(janela), pagina);
  gtk_widget_show_all(janela);
  auto girar = [](std::chrono::milliseconds d) {
    const auto fim = Relogio::now() + d;
    while (Relogio::now() < fim) g_main_context_iteration(nullptr, FALSE);
  };
  girar(300ms);

  struct Vigia {
    GtkWidget* pagina;
    Relogio::time_point inicio;
    std::optional<double> ms_;
  };
  std::vector<double> tempos;
  for (int i = 0; i < 20; ++i) {
    amb.abrirNova();
    modosDaConversa(*amb.estado).escolherSoConversar();
    nucleo(*amb.estado).notifyListeners();
    girar(100ms);
    GtkWidget* campo = acharPorNome(pagina, "compositor-texto");
    if (!campo) break;
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo)), "Oi", -1);
    gtk_widget_grab_focus(campo);
    Vigia vigia{pagina, Relogio::now(), std::nullopt};
    GdkFrameClock* relogio = gtk_widget_get_frame_clock(janela);
    const gulong sinal = g_signal_connect(relogio, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer d) {
                                            auto* v = static_cast<Vigia*>(d);
                                            if (!v->ms_ && mostra(v->pagina, "Olá, tudo bem!"))
                                              v->ms_ = ms(Relogio::now() - v->inicio);
                                          }),
                                          &vigia);
    GdkEvent* e = gdk_event_new(GDK_KEY_PRESS);
    e->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(campo)));
    e->key.send_event = TRUE;
    e->key.keyval = GDK_KEY_Return;
    e->key.time = GDK_CURRENT_TIME;
    gdk_event_set_device(e, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
    vigia.inicio = Relogio::now();
    gtk_widget_event(campo, e);
    gdk_event_free(e);
    const auto limite = Relogio::now() + 5s;
    while (!vigia.ms_ && Relogio::now() < limite) g_main_context_iteration(nullptr, TRUE);
    g_signal_handler_disconnect(relogio, sinal);
    if (vigia.ms_) tempos.push_back(*vigia.ms_);
    girar(100ms);
  }
  gtk_widget_destroy(janela);
  girar(50ms);
  std::sort(tempos.begin(), tempos.end());
  if (tempos.empty()) {
    std::printf("Enter to the first characters on screen: not seen\n");
    return;
  }
  std::printf("Enter to the first frame that paints the answer's first characters: median %.2f ms, "
              "min %.2f, max %.2f (%zu runs)\n",
              tempos[tempos.size() / 2], tempos.front(), tempos.back(), tempos.size());
}

} // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const std::size_t kb = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
  fluxoLongo(kb * 1024);
  primeiroDelta();
  enterAteATela();
  // With a display this includes GTK and the chat page of the last part.
  std::printf("peak RSS of the whole run: %.1f MB\n", picoRssMb());
  return 0;
}
