#include "ui/previa/previa_flutuante.hpp"

#include <gtk/gtk.h>

#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::previa_page {
namespace {

constexpr guint kRepousoMs = 350;
constexpr guint kToqueLongoMs = 8000;
constexpr int kDistancia = 14;

struct EstadoDaFlutuante {
  GtkWidget* caixa = nullptr;
  GtkWidget* cartao = nullptr;
  GtkGesture* toque = nullptr;
  guint espera = 0;
  guint fim = 0;
  ~EstadoDaFlutuante() {
    if (espera) g_source_remove(espera);
    if (fim) g_source_remove(fim);
    if (toque) g_object_unref(toque);
  }
};

void flutuanteParar(guint& fonte) {
  if (fonte) g_source_remove(fonte);
  fonte = 0;
}

void flutuanteMostrar(EstadoDaFlutuante* e) {
  if (!gtk_widget_get_mapped(e->caixa)) return;
  GtkAllocation a;
  gtk_widget_get_allocation(e->caixa, &a);
  const GdkRectangle alvo{0, -kDistancia, a.width, a.height + 2 * kDistancia};
  gtk_popover_set_pointing_to(GTK_POPOVER(e->cartao), &alvo);
  gtk_popover_popup(GTK_POPOVER(e->cartao));
}

void flutuanteEsconder(EstadoDaFlutuante* e) {
  flutuanteParar(e->espera);
  flutuanteParar(e->fim);
  gtk_popover_popdown(GTK_POPOVER(e->cartao));
}

bool flutuanteEscuro() {
  gboolean escuro = FALSE;
  if (GtkSettings* s = gtk_settings_get_default()) g_object_get(s, "gtk-application-prefer-dark-theme", &escuro, nullptr);
  return escuro;
}

} // namespace

std::string decoracaoDaPreviaFlutuante(bool escuro) {
  const char* fundo = escuro ? "#2B2930" : "#F3EDF7";
  const char* borda = escuro ? "#49454F" : "#CAC4D0";
  // Built by appending: g++ 12 sees an overflow in a chain of + on temporaries.
  std::string css = ".previa-flutuante { padding: 0; border-radius: 12px; background-color: ";
  css.append(fundo);
  css.append("; border: 1px solid ");
  css.append(borda);
  css.append("; box-shadow: 0 6px 18px rgba(0, 0, 0, 0.20); }\n.previa-flutuante > * { margin: 0; }\n");
  return css;
}

void vestirPreviaFlutuante(GtkWidget* popover) {
  static const bool estilo = gtk::instalarCss(decoracaoDaPreviaFlutuante(flutuanteEscuro()).c_str());
  (void)estilo;
  gtk_style_context_add_class(gtk_widget_get_style_context(popover), "previa-flutuante");
  gtk_container_set_border_width(GTK_CONTAINER(popover), 0);
}

GtkWidget* PreviaFlutuante(GtkWidget* conteudo, GtkWidget* filho) {
  auto* e = new EstadoDaFlutuante();
  e->caixa = gtk_event_box_new();
  gtk_widget_set_name(e->caixa, "previa-flutuante-alvo");
  gtk_widget_add_events(e->caixa, GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_TOUCH_MASK);
  gtk_container_add(GTK_CONTAINER(e->caixa), filho);
  g_object_set_data_full(G_OBJECT(e->caixa), "zerezi-previa-flutuante", e,
                         +[](gpointer d) { delete static_cast<EstadoDaFlutuante*>(d); });

  e->cartao = gtk_popover_new(e->caixa);
  gtk_widget_set_name(e->cartao, "previa-flutuante");
  vestirPreviaFlutuante(e->cartao);
  gtk_popover_set_modal(GTK_POPOVER(e->cartao), FALSE);
  gtk_popover_set_position(GTK_POPOVER(e->cartao), GTK_POS_TOP);
  gtk_popover_set_constrain_to(GTK_POPOVER(e->cartao), GTK_POPOVER_CONSTRAINT_WINDOW);
  gtk_container_add(GTK_CONTAINER(e->cartao), conteudo);
  gtk_widget_show_all(conteudo);

  g_signal_connect(e->caixa, "enter-notify-event", G_CALLBACK(+[](GtkWidget*, GdkEventCrossing* c, gpointer d) -> gboolean {
                     auto* e = static_cast<EstadoDaFlutuante*>(d);
                     if (c->detail == GDK_NOTIFY_INFERIOR || e->espera) return FALSE;
                     e->espera = g_timeout_add(kRepousoMs, +[](gpointer d) -> gboolean {
                       auto* e = static_cast<EstadoDaFlutuante*>(d);
                       e->espera = 0;
                       flutuanteMostrar(e);
                       return G_SOURCE_REMOVE;
                     }, e);
                     return FALSE;
                   }),
                   e);
  g_signal_connect(e->caixa, "leave-notify-event", G_CALLBACK(+[](GtkWidget*, GdkEventCrossing* c, gpointer d) -> gboolean {
                     auto* e = static_cast<EstadoDaFlutuante*>(d);
                     // Moving onto a child is no leaving; a long touch keeps its card.
                     if (c->detail == GDK_NOTIFY_INFERIOR || e->fim) return FALSE;
                     flutuanteEsconder(e);
                     return FALSE;
                   }),
                   e);
  e->toque = gtk_gesture_long_press_new(e->caixa);
  gtk_gesture_single_set_touch_only(GTK_GESTURE_SINGLE(e->toque), TRUE);
  g_signal_connect(e->toque, "pressed", G_CALLBACK(+[](GtkGestureLongPress*, gdouble, gdouble, gpointer d) {
                     auto* e = static_cast<EstadoDaFlutuante*>(d);
                     flutuanteParar(e->espera);
                     flutuanteParar(e->fim);
                     flutuanteMostrar(e);
                     e->fim = g_timeout_add(kToqueLongoMs, +[](gpointer d) -> gboolean {
                       auto* e = static_cast<EstadoDaFlutuante*>(d);
                       e->fim = 0;
                       flutuanteEsconder(e);
                       return G_SOURCE_REMOVE;
                     }, e);
                   }),
                   e);
  gtk_widget_show(e->caixa);
  return e->caixa;
}

} // namespace zerezi::previa_page
