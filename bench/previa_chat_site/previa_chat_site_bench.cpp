// A website chat's greeting typed, 200 characters one at a time, into a text
// box with the editor's live preview beside it (computer view, window open,
// logo, subtitle and a pre-chat form of five fields and consent), each
// keystroke handing the preview its new inputs as the editor does; then the
// same typing with the preview hidden, in the same run. Prints, per case,
// the median over the rounds of the work done (keystroke handling plus the
// frames' layout and paint) and the main loop's longest gap, then the ratio
// of the work (goals: gap at most 16 ms, ratio at most 1.5).
//
// Run: xvfb-run -a build/bench/previa_chat_site/previa_chat_site_bench [com|sem|ambos] [rounds]
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "bench/comum/figura.hpp"
#include "bench/comum/sonda.hpp"
#include "bench/comum/widgets.hpp"
#include "mensagens/canais/aparencia_chat_site.hpp"

namespace {

using Relogio = std::chrono::steady_clock;
using bancada::msDesde;

constexpr int kCaracteres = 200;

struct Quadros {
  int pintados = 0;
  double trabalhoMs = 0;
  Relogio::time_point inicio;
};

std::shared_ptr<const std::string> logoPng() {
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 256, 256);
  gdk_pixbuf_fill(p, 0xD97706FF);
  gchar* dados = nullptr;
  gsize tamanho = 0;
  gdk_pixbuf_save_to_buffer(p, &dados, &tamanho, "png", nullptr, nullptr);
  auto r = std::make_shared<const std::string>(dados, tamanho);
  g_free(dados);
  g_object_unref(p);
  return r;
}

zerezi::EntradasDaPrevia entradasDoEditor() {
  const nlohmann::json guardado = {{"lancador", "pilula"}, {"texto_lancador", "Fale com a gente"}};
  zerezi::EntradasDaPrevia e;
  e.aparencia = zerezi::aparenciaPadraoDoSite(&guardado);
  e.cor = "#0891B2";
  e.nome = "Loja Aurora";
  e.subtitulo = "Respondemos em minutos";
  e.logoPng = logoPng();
  e.celular = false;
  e.temaDaPrevia = "claro";
  e.idioma = "pt";
  e.prechat = nlohmann::json::parse(R"({"ligado":true,"email":true,"telefone_obrigatorio":true,
    "campos":[{"rotulo":"Número do pedido","obrigatorio":true},{"rotulo":"Cidade"}],
    "consentimento_obrigatorio":true})");
  e.altura = 500;
  e.abertaNoInicio = true;
  return e;
}

struct Resultado {
  double trabalhoMs = 0;
  double lacunaMs = 0;
};

struct Ligacao {
  GtkWidget* previa;
  std::shared_ptr<zerezi::EntradasDaPrevia> entradas;
  double trabalhoMs = 0;
};

// As the editor does: every change of the greeting hands the preview its inputs.
void aoMudarASaudacao(GtkTextBuffer* b, gpointer p) {
  auto* l = static_cast<Ligacao*>(p);
  const auto t0 = Relogio::now();
  GtkTextIter a, z;
  gtk_text_buffer_get_bounds(b, &a, &z);
  gchar* texto = gtk_text_buffer_get_text(b, &a, &z, FALSE);
  zerezi::EntradasDaPrevia e = *l->entradas;
  e.saudacao = texto;
  g_free(texto);
  zerezi::atualizarPreviaDoChatSite(l->previa, std::move(e));
  l->trabalhoMs += msDesde(t0);
}

// Runs the loop until the window paints a frame (or a second passes).
void esperarQuadro(Quadros& q) {
  const int antes = q.pintados;
  const auto limite = Relogio::now() + std::chrono::seconds(1);
  while (q.pintados == antes && Relogio::now() < limite) g_main_context_iteration(nullptr, TRUE);
}

Resultado digitar(bool comPrevia) {
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), 1280, 720);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_container_add(GTK_CONTAINER(janela), linha);

  GtkWidget* formulario = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_size_request(formulario, 560, -1);
  GtkWidget* saudacao = gtk_text_view_new();
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(saudacao), GTK_WRAP_WORD_CHAR);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(rolagem), 88);
  gtk_container_add(GTK_CONTAINER(rolagem), saudacao);
  gtk_box_pack_start(GTK_BOX(formulario), rolagem, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), formulario, FALSE, FALSE, 0);

  auto entradas = std::make_shared<zerezi::EntradasDaPrevia>(entradasDoEditor());
  GtkWidget* previa = zerezi::PreviaDoChatSite(*entradas);
  gtk_widget_set_size_request(previa, 700, -1);
  gtk_box_pack_start(GTK_BOX(linha), previa, TRUE, TRUE, 0);
  gtk_widget_show_all(janela);
  if (!comPrevia) gtk_widget_hide(previa);

  Ligacao ligacao{previa, entradas};
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(saudacao));
  g_signal_connect(buffer, "changed", G_CALLBACK(aoMudarASaudacao), &ligacao);

  Quadros q;
  GdkFrameClock* relogio = gtk_widget_get_frame_clock(janela);
  const gulong antes = g_signal_connect(relogio, "before-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer p) {
                                          static_cast<Quadros*>(p)->inicio = Relogio::now();
                                        }),
                                        &q);
  const gulong depois = g_signal_connect(relogio, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer p) {
                                           auto* q = static_cast<Quadros*>(p);
                                           q->trabalhoMs += msDesde(q->inicio);
                                           ++q->pintados;
                                         }),
                                         &q);
  // Settled first: the window's first frames are not the typing's.
  for (int i = 0; i < 5; ++i) {
    gtk_widget_queue_draw(janela);
    esperarQuadro(q);
  }
  q.trabalhoMs = 0;
  ligacao.trabalhoMs = 0;

  const std::string frase = "Oi! Somos a Loja Aurora. Pergunte sobre prazos, trocas e pedidos, que respondemos já. ";
  Resultado r;
  {
    bancada::MaiorLacuna lacuna;
    const char* c = frase.c_str();
    for (int i = 0; i < kCaracteres; ++i) {
      if (!*c) c = frase.c_str();
      const char* seguinte = g_utf8_next_char(c);
      gtk_text_buffer_insert_at_cursor(buffer, c, static_cast<gint>(seguinte - c));
      c = seguinte;
      esperarQuadro(q);
    }
    r.lacunaMs = lacuna.ms;
  }
  r.trabalhoMs = q.trabalhoMs + ligacao.trabalhoMs;
  g_signal_handler_disconnect(relogio, antes);
  g_signal_handler_disconnect(relogio, depois);
  gtk_widget_destroy(janela);
  return r;
}

} // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "needs an X server (xvfb-run -a)\n");
    return 1;
  }
  const std::string modo = argc > 1 ? argv[1] : "ambos";
  const int rodadas = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const bool com = modo != "sem", sem = modo != "com";
  bancada::Figura trabalhoCom, trabalhoSem, lacunaCom, lacunaSem;
  digitar(true); // warms fonts and caches
  for (int i = 0; i < rodadas; ++i) {
    if (com) {
      const Resultado r = digitar(true);
      trabalhoCom.somar(r.trabalhoMs);
      lacunaCom.somar(r.lacunaMs);
    }
    if (sem) {
      const Resultado r = digitar(false);
      trabalhoSem.somar(r.trabalhoMs);
      lacunaSem.somar(r.lacunaMs);
    }
  }
  if (com)
    std::printf("with the preview:    work %.1f ms (median of %d), longest gap %.1f ms (worst %.1f)\n",
                trabalhoCom.mediana(), rodadas, lacunaCom.mediana(), lacunaCom.pior());
  if (sem)
    std::printf("preview hidden:      work %.1f ms (median of %d), longest gap %.1f ms (worst %.1f)\n",
                trabalhoSem.mediana(), rodadas, lacunaSem.mediana(), lacunaSem.pior());
  if (com && sem && trabalhoSem.mediana() > 0)
    std::printf("ratio of the work:   %.2fx (goal 1.5x); longest gap goal 16 ms\n",
                trabalhoCom.mediana() / trabalhoSem.mediana());
  return 0;
}
