// Opening a conversation of 1,000 long messages on the chat page: the time
// from creating the page to the first frame that draws its last message, the
// message widgets alive, the RSS before and after; then scrolling up through
// the whole conversation, and an answer streaming at the end of it.
//
// Run under an X server: xvfb-run -a build/bench/conversa/conversa_bench
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/estado/app_state.hpp"
#include "base/tarefa.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/message.hpp"
#include "ui/chat/chat_page.hpp"
#include "ui/chat/lista_de_mensagens.hpp"

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

namespace {

constexpr int kMensagens = 1000;
constexpr int kRodadas = 5;

double msDesde(Relogio::time_point t) { return std::chrono::duration<double, std::milli>(Relogio::now() - t).count(); }

long rssKb() {
  std::ifstream in("/proc/self/status");
  std::string linha;
  while (std::getline(in, linha))
    if (linha.rfind("VmRSS:", 0) == 0) return std::stol(linha.substr(6));
  return 0;
}

void girar(std::chrono::milliseconds d) {
  const auto fim = Relogio::now() + d;
  while (Relogio::now() < fim) g_main_context_iteration(nullptr, FALSE);
}

template <typename F>
bool esperar(F pronto, std::chrono::milliseconds limite = std::chrono::milliseconds(10000)) {
  const auto fim = Relogio::now() + limite;
  while (!pronto()) {
    if (Relogio::now() > fim) return false;
    g_main_context_iteration(nullptr, TRUE);
  }
  return true;
}

std::size_t widgetsSob(GtkWidget* w) {
  std::size_t n = 1;
  if (GTK_IS_CONTAINER(w)) {
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(w));
    for (GList* l = filhos; l; l = l->next) n += widgetsSob(GTK_WIDGET(l->data));
    g_list_free(filhos);
  }
  return n;
}

// A long answer: a dozen paragraphs of ordinary prose, about 2,400 characters.
std::string textoLongo(int i) {
  std::string t;
  for (int p = 0; p < 12; ++p) {
    t += "Parágrafo " + std::to_string(p) + " da mensagem " + std::to_string(i) +
         ": um texto comum de uma conversa longa, com frases inteiras e algumas palavras a mais para ocupar a linha.";
    t += "\n\n";
  }
  return t;
}

double mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "needs an X server (xvfb-run -a)\n");
    return 1;
  }
  char* r = g_dir_make_tmp("conversa-bench-XXXXXX", nullptr);
  const std::string raiz = r;
  g_free(r);
  g_setenv("XDG_DATA_HOME", raiz.c_str(), TRUE);
  const std::string pasta = raiz + "/zu.varnoque.varnoque_zu";
  fs::create_directories(pasta);

  int codigo = 0;
  {
    zerezi::Store store;
    base::rodar(store.init(pasta + "/configuracoes.json"));
    zerezi::Db db;
    zerezi::AppState estado(store, db);

    zerezi::Conversation conversa("longa", "", "", "", "Conversa longa", 0, zerezi::AppState::nowMs());
    base::rodar(db.upsertConversation(conversa));
    const std::int64_t t0 = zerezi::AppState::nowMs() - kMensagens * 60000;
    for (int i = 0; i < kMensagens; ++i) {
      zerezi::Message m("m" + std::to_string(i), "longa", i % 2 ? "assistant" : "user",
                        {zerezi::ContentPart::text(i % 2 ? textoLongo(i) : "Uma pergunta curta número " + std::to_string(i))},
                        t0 + i * 60000, t0 + i * 60000);
      base::rodar(db.upsertMessage(m));
    }
    auto inicioAbrir = Relogio::now();
    base::rodar(estado.openConversation("longa"));
    const double abrirMs = msDesde(inicioAbrir);

    GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 1280, 720);
    gtk_widget_show_all(janela);
    girar(std::chrono::milliseconds(300));
    const long rssAntes = rssKb();

    std::vector<double> quadros, criacoes;
    std::vector<int> pinturasAteOQuadro;
    std::size_t vivas = 0, feitos = 0, widgets = 0;
    long rssDepois = 0;
    for (int rodada = 0; rodada < kRodadas; ++rodada) {
      auto inicio = Relogio::now();
      GtkWidget* pagina = zerezi::ChatPage(estado);
      gtk_container_add(GTK_CONTAINER(janela), pagina);
      gtk_widget_show_all(pagina);
      criacoes.push_back(msDesde(inicio));
      GtkWidget* ultimo = nullptr;
      auto* lista = zerezi::PaginaDoChat::de(pagina)->lista();
      GtkAdjustment* a = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(lista->rolagem()));
      // The first frame that draws the last message at the end of the list.
      bool desenhou = false;
      double quando = 0;
      auto procurar = [&] {
        std::vector<GtkWidget*> pilha{pagina};
        while (!pilha.empty()) {
          GtkWidget* w = pilha.back();
          pilha.pop_back();
          if (g_strcmp0(gtk_widget_get_name(w), "viva-m999") == 0) return w;
          if (GTK_IS_CONTAINER(w)) {
            GList* f = gtk_container_get_children(GTK_CONTAINER(w));
            for (GList* l = f; l; l = l->next) pilha.push_back(GTK_WIDGET(l->data));
            g_list_free(f);
          }
        }
        return static_cast<GtkWidget*>(nullptr);
      };
      ultimo = procurar();
      if (!ultimo) {
        std::fprintf(stderr, "the last message has no item\n");
        codigo = 1;
        break;
      }
      struct Marca {
        bool* desenhou;
        double* quando;
        Relogio::time_point inicio;
        GtkAdjustment* a;
      } marca{&desenhou, &quando, inicio, a};
      const gulong id = g_signal_connect(ultimo, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer d) -> gboolean {
                                           auto* m = static_cast<Marca*>(d);
                                           const double fim = gtk_adjustment_get_upper(m->a) - gtk_adjustment_get_page_size(m->a);
                                           if (!*m->desenhou && gtk_adjustment_get_value(m->a) >= fim - 1) {
                                             *m->desenhou = true;
                                             *m->quando = msDesde(m->inicio);
                                           }
                                           return FALSE;
                                         }),
                                         &marca);
      int pinturas = 0;
      GdkFrameClock* rel = gtk_widget_get_frame_clock(janela);
      const gulong contador = g_signal_connect(rel, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer d) {
                                                 ++*static_cast<int*>(d);
                                               }),
                                               &pinturas);
      if (!esperar([&] { return desenhou; })) {
        std::fprintf(stderr, "no frame drew the last message\n");
        codigo = 1;
        break;
      }
      g_signal_handler_disconnect(ultimo, id);
      g_signal_handler_disconnect(rel, contador);
      pinturasAteOQuadro.push_back(pinturas);
      quadros.push_back(quando);
      girar(std::chrono::milliseconds(400));
      vivas = lista->vistasVivas();
      feitos = lista->itensFeitos();
      widgets = widgetsSob(pagina);
      rssDepois = rssKb();

      if (rodada == kRodadas - 1) {
        // Up through the whole conversation, a page at a time from the top.
        auto inicioRolar = Relogio::now();
        int passos = 0;
        while (lista->inicio() > 0 && passos < 2000) {
          gtk_adjustment_set_value(a, 0);
          girar(std::chrono::milliseconds(5));
          ++passos;
        }
        girar(std::chrono::milliseconds(300));
        std::printf("[conversa] up to the first message: %d steps, %.0f ms; items %zu, views alive %zu, RSS %ld MB\n",
                    passos, msDesde(inicioRolar), lista->itensFeitos(), lista->vistasVivas(), rssKb() / 1024);

        // Back at the end, an answer streams: 200 repaints of the live row.
        lista->seguir();
        lista->irParaOFim(false);
        girar(std::chrono::milliseconds(100));
        auto& s = estado.sessoes["longa"];
        s = std::make_unique<zerezi::SessaoDeConversa>();
        s->gerando = true;
        s->viva = std::make_unique<zerezi::Message>("viva", "longa", "assistant",
                                                    std::vector<zerezi::ContentPart>{}, zerezi::AppState::nowMs(),
                                                    zerezi::AppState::nowMs());
        s->viva->status = "streaming";
        // Layout and paint of each frame, from the frame clock's own phases.
        struct Fase {
          Relogio::time_point inicio;
          std::vector<double> ms;
          bool pintou = false;
        } fase;
        GdkFrameClock* relogio = gtk_widget_get_frame_clock(janela);
        const gulong l1 = g_signal_connect(relogio, "layout", G_CALLBACK(+[](GdkFrameClock*, gpointer d) {
                                             static_cast<Fase*>(d)->inicio = Relogio::now();
                                           }),
                                           &fase);
        const gulong l2 = g_signal_connect(relogio, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer d) {
                                             auto* f = static_cast<Fase*>(d);
                                             f->ms.push_back(msDesde(f->inicio));
                                             f->pintou = true;
                                           }),
                                           &fase);
        std::string texto;
        std::vector<double> passosMs, avisosMs, listaMs;
        for (int i = 0; i < 200; ++i) {
          texto += "Mais um pedaço da resposta que chega. ";
          if (i % 10 == 9) texto += "\n\n";
          s->viva->parts = {zerezi::ContentPart::text(texto)};
          auto t = Relogio::now();
          lista->atualizar();
          listaMs.push_back(msDesde(t));
          t = Relogio::now();
          estado.notifyListeners();
          avisosMs.push_back(msDesde(t));
          fase.pintou = false;
          esperar([&] { return fase.pintou; }, std::chrono::milliseconds(200));
          passosMs.push_back(msDesde(t));
        }
        g_signal_handler_disconnect(relogio, l1);
        g_signal_handler_disconnect(relogio, l2);
        std::printf("[conversa] streaming, layout and paint of a frame: median %.2f ms, worst %.2f ms (items made %zu)\n",
                    mediana(fase.ms), *std::max_element(fase.ms.begin(), fase.ms.end()), lista->itensFeitos());
        std::printf("[conversa] streaming, per update (notify to painted frame): median %.2f ms, worst %.2f ms; "
                    "of which the state's listeners %.2f ms, the message list alone %.2f ms\n",
                    mediana(passosMs), *std::max_element(passosMs.begin(), passosMs.end()), mediana(avisosMs),
                    mediana(listaMs));
        s->gerando = false;
        s->viva.reset();
      }
      gtk_widget_destroy(pagina);
      girar(std::chrono::milliseconds(100));
    }
    if (!quadros.empty()) {
      std::printf("[conversa] %d messages, openConversation %.0f ms\n", kMensagens, abrirMs);
      std::printf("[conversa] first frame with the last message: median %.1f ms (rounds:", mediana(quadros));
      for (double q : quadros) std::printf(" %.1f", q);
      std::printf("); of which making the page %.1f ms; frames painted until then:", mediana(criacoes));
      for (int n : pinturasAteOQuadro) std::printf(" %d", n);
      std::printf("\n");
      std::printf("[conversa] items made %zu, message views alive %zu, widgets under the page %zu\n", feitos, vivas,
                  widgets);
      std::printf("[conversa] RSS before the page %ld MB, with the page open %ld MB\n", rssAntes / 1024,
                  rssDepois / 1024);
    }
    gtk_widget_destroy(janela);
    girar(std::chrono::milliseconds(50));
    base::rodar(db.fechar());
    base::rodar(store.persistido());
  }
  std::error_code ec;
  fs::remove_all(raiz, ec);
  return codigo;
}
