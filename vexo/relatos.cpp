#include "vexo/relatos.hpp"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <algorithm>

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

struct Camada {
  GtkWidget* camada = nullptr;
  GtkWidget* cortina = nullptr;
  bool fechando = false;
  base::Sinal fechado;
};

void fechar(Camada* c) {
  if (c->fechando) return;
  c->fechando = true;
  gtk_revealer_set_reveal_child(GTK_REVEALER(c->cortina), FALSE);
}

// The barrier: black at 38 %.
gboolean desenharBarreira(GtkWidget* w, cairo_t* cr, gpointer) {
  cairo_set_source_rgba(cr, 0, 0, 0, 0.38);
  cairo_rectangle(cr, 0, 0, gtk_widget_get_allocated_width(w), gtk_widget_get_allocated_height(w));
  cairo_fill(cr);
  return FALSE;
}

// The panel at the right edge, as tall as the window.
gboolean posicionar(GtkOverlay* o, GtkWidget* filho, GdkRectangle* r, gpointer) {
  GtkAllocation a;
  gtk_widget_get_allocation(GTK_WIDGET(o), &a);
  int minimo = 0;
  gtk_widget_get_preferred_width(filho, &minimo, nullptr);
  const int largura = std::max(VexoRelatos::largura(a.width), std::min(minimo, a.width));
  r->x = a.width - largura;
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
  c->camada = gtk_overlay_new();
  gtk_widget_set_name(c->camada, "vexo:camada");
  GtkWidget* barreira = gtk_event_box_new();
  gtk_widget_set_name(barreira, "vexo:barreira");
  gtk_widget_set_app_paintable(barreira, TRUE);
  gtk_widget_set_can_focus(barreira, FALSE);
  if (AtkObject* a = gtk_widget_get_accessible(barreira)) {
    atk_object_set_name(a, VexoTextos(e.ambiente.idioma).t("fechar").c_str());
    atk_object_set_role(a, ATK_ROLE_PUSH_BUTTON);
  }
  g_signal_connect(barreira, "draw", G_CALLBACK(desenharBarreira), nullptr);
  g_signal_connect(barreira, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton*, gpointer d) -> gboolean {
                     fechar(static_cast<Camada*>(d));
                     return TRUE;
                   }),
                   c.get());
  gtk_container_add(GTK_CONTAINER(c->camada), barreira);

  c->cortina = gtk_revealer_new();
  gtk_widget_set_name(c->cortina, "vexo:cortina");
  gtk_revealer_set_transition_type(GTK_REVEALER(c->cortina), GTK_REVEALER_TRANSITION_TYPE_SLIDE_LEFT);
  gtk_revealer_set_transition_duration(GTK_REVEALER(c->cortina), kDeslizarMs);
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
  Camada* bruto = c.get();
  ec.fechar = [bruto] { fechar(bruto); };
  GtkWidget* chat = VexoChat(std::move(ec));
  gtk_container_add(GTK_CONTAINER(c->cortina), chat);
  gtk_overlay_add_overlay(GTK_OVERLAY(c->camada), c->cortina);
  g_signal_connect(c->camada, "get-child-position", G_CALLBACK(posicionar), nullptr);
  // Escape closes, as the barrier does.
  g_signal_connect(c->camada, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* k, gpointer d) -> gboolean {
                     if (k->keyval != GDK_KEY_Escape) return FALSE;
                     fechar(static_cast<Camada*>(d));
                     return TRUE;
                   }),
                   bruto);
  // Once slid out, the layer goes.
  g_signal_connect(c->cortina, "notify::child-revealed", G_CALLBACK(+[](GObject* o, GParamSpec*, gpointer d) {
                     auto* c = static_cast<Camada*>(d);
                     if (!c->fechando || gtk_revealer_get_child_revealed(GTK_REVEALER(o))) return;
                     if (c->camada) {
                       GtkWidget* camada = c->camada;
                       c->camada = nullptr;
                       gtk_widget_destroy(camada);
                     }
                     c->fechado.disparar();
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
  gtk_revealer_set_reveal_child(GTK_REVEALER(c->cortina), TRUE);
  gtk_widget_child_focus(chat, GTK_DIR_TAB_FORWARD);

  co_await c->fechado.esperar();
}

} // namespace zerezi
