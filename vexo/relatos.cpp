#include "vexo/relatos.hpp"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

#include "app/janela/navegador.hpp"
#include "base/recursos.hpp"
#include "base/sinal.hpp"
#include "vexo/captura.hpp"
#include "vexo/chat.hpp"
#include "vexo/nucleo/sessao.hpp"
#include "vexo/nucleo/textos.hpp"

namespace zerezi {

namespace {

bool painelAberto = false;

// The layer over the window: the barrier and the panel sliding over it.
struct Camada {
  GtkWidget* camada = nullptr;
  GtkWidget* cortina = nullptr;
  // 0: outside the right edge; 1: in place.
  double progresso = 0;
  double de = 0, para = 1;
  gint64 inicio = 0;
  guint tique = 0;
  bool fechando = false;
  base::Sinal fechado;
};

bool comAnimacoes(GtkWidget* w) {
  gboolean sim = TRUE;
  g_object_get(gtk_widget_get_settings(w), "gtk-enable-animations", &sim, nullptr);
  return sim;
}

void terminar(Camada* c) {
  if (c->camada) {
    GtkWidget* camada = c->camada;
    c->camada = nullptr;
    gtk_widget_destroy(camada);
  }
  c->fechado.disparar();
}

gboolean aoTique(GtkWidget* w, GdkFrameClock* relogio, gpointer d) {
  auto* c = static_cast<Camada*>(d);
  if (!c->inicio) c->inicio = gdk_frame_clock_get_frame_time(relogio);
  const double t =
      std::min(1.0, double(gdk_frame_clock_get_frame_time(relogio) - c->inicio) / (VexoRelatos::kDeslizarMs * 1000.0));
  // Ease out: fast at first, settling at the end.
  const double suave = 1 - std::pow(1 - t, 3);
  c->progresso = c->de + (c->para - c->de) * suave;
  gtk_widget_queue_allocate(w);
  if (t < 1) return G_SOURCE_CONTINUE;
  c->tique = 0;
  if (c->fechando) terminar(c);
  return G_SOURCE_REMOVE;
}

void deslizar(Camada* c, double para) {
  c->de = c->progresso;
  c->para = para;
  c->inicio = 0;
  if (!comAnimacoes(c->camada)) {
    c->progresso = para;
    gtk_widget_queue_allocate(c->camada);
    if (c->fechando) terminar(c);
    return;
  }
  if (!c->tique) c->tique = gtk_widget_add_tick_callback(c->camada, aoTique, c, nullptr);
}

void fechar(Camada* c) {
  if (c->fechando || !c->camada) return;
  c->fechando = true;
  deslizar(c, 0);
}

// The barrier: black at 38 %.
gboolean desenharBarreira(GtkWidget* w, cairo_t* cr, gpointer) {
  cairo_set_source_rgba(cr, 0, 0, 0, 0.38);
  cairo_rectangle(cr, 0, 0, gtk_widget_get_allocated_width(w), gtk_widget_get_allocated_height(w));
  cairo_fill(cr);
  return FALSE;
}

// The panel at the right edge, as tall as the window, pushed right by what
// is left of its slide.
gboolean posicionar(GtkOverlay* o, GtkWidget*, GdkRectangle* r, gpointer d) {
  auto* c = static_cast<Camada*>(d);
  GtkAllocation a;
  gtk_widget_get_allocation(GTK_WIDGET(o), &a);
  const int largura = VexoRelatos::largura(a.width);
  r->x = a.width - int(std::lround(largura * c->progresso));
  r->y = 0;
  r->width = largura;
  r->height = a.height;
  return TRUE;
}

} // namespace

bool VexoRelatos::aberto() { return painelAberto; }

base::Tarefa<void> VexoRelatos::abrir(Navegador* contexto, EntradasDosRelatos e) {
  if (painelAberto) co_return;
  if (!e.sessao || !e.sessao->valida()) throw VexoFalha("conta_alterada");
  painelAberto = true;
  struct Fim {
    ~Fim() { painelAberto = false; }
  } fim;

  GtkWidget* janela = contexto && contexto->janela() ? GTK_WIDGET(contexto->janela()) : nullptr;
  // Before the panel is on screen, so the screenshot shows the application without it.
  ImagemDaCaptura captura = VexoCaptura::capturar(janela);
  if (Navegador::raiz() != contexto || !contexto || !contexto->sobreposicao()) co_return;
  if (!e.sessao->valida()) throw VexoFalha("conta_alterada");

  auto c = std::make_shared<Camada>();
  Camada* bruto = c.get();
  c->camada = gtk_overlay_new();
  gtk_widget_set_name(c->camada, "vexo:camada");
  GtkWidget* barreira = gtk_event_box_new();
  gtk_widget_set_name(barreira, "vexo:barreira");
  gtk_widget_set_app_paintable(barreira, TRUE);
  if (AtkObject* a = gtk_widget_get_accessible(barreira)) {
    atk_object_set_name(a, VexoTextos(e.ambiente.idioma).t("fechar").c_str());
    atk_object_set_role(a, ATK_ROLE_PUSH_BUTTON);
  }
  g_signal_connect(barreira, "draw", G_CALLBACK(desenharBarreira), nullptr);
  g_signal_connect(barreira, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton*, gpointer d) -> gboolean {
                     fechar(static_cast<Camada*>(d));
                     return TRUE;
                   }),
                   bruto);
  gtk_container_add(GTK_CONTAINER(c->camada), barreira);

  EntradasDoVexoChat ec;
  ec.api = e.api;
  ec.ambiente = e.ambiente;
  ec.avatar = base::caminhoDoRecurso("vexo/vexo.png");
  ec.anexar = e.anexar;
  ec.envolverCompositor = e.compositor;
  ec.captura = captura;
  ec.traduzir = e.traduzir;
  ec.aposCriar = e.aposCriar;
  ec.teclado = e.teclado;
  ec.sessao = e.sessao;
  ec.fechar = [bruto] { fechar(bruto); };
  c->cortina = VexoChat(std::move(ec));
  gtk_overlay_add_overlay(GTK_OVERLAY(c->camada), c->cortina);
  g_signal_connect(c->camada, "get-child-position", G_CALLBACK(posicionar), bruto);
  // Escape closes, as the barrier does.
  g_signal_connect(c->camada, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* k, gpointer d) -> gboolean {
                     if (k->keyval != GDK_KEY_Escape) return FALSE;
                     fechar(static_cast<Camada*>(d));
                     return TRUE;
                   }),
                   bruto);
  // Destroyed with the window: the wait ends too.
  g_signal_connect(c->camada, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* c = static_cast<Camada*>(d);
                     c->camada = nullptr;
                     c->fechado.disparar();
                   }),
                   bruto);
  // The layer keeps its state: its handlers may outlive this wait.
  g_object_set_data_full(G_OBJECT(c->camada), "zerezi-vexo-camada", new std::shared_ptr<Camada>(c),
                         [](gpointer d) { delete static_cast<std::shared_ptr<Camada>*>(d); });

  gtk_overlay_add_overlay(GTK_OVERLAY(contexto->sobreposicao()), c->camada);
  gtk_widget_show_all(c->camada);
  deslizar(bruto, 1);
  gtk_widget_child_focus(c->cortina, GTK_DIR_TAB_FORWARD);

  co_await c->fechado.esperar();
}

} // namespace zerezi
