// The views that open context menus: the point of the last press, and the
// wrapper that opens a menu by right click, long press or the keyboard.
#include <gtk/gtk.h>

#include <memory>

#include "ui/menus/largura.hpp"

namespace zerezi::largura {

namespace {

// The centre of `w` in its toplevel window, when it is laid out there.
std::optional<Ponto> centroDe(GtkWidget* w) {
  if (!w || !gtk_widget_get_realized(w) || !gtk_widget_get_mapped(w)) return std::nullopt;
  GtkWidget* topo = gtk_widget_get_toplevel(w);
  int x = 0, y = 0;
  const int l = gtk_widget_get_allocated_width(w), a = gtk_widget_get_allocated_height(w);
  if (!GTK_IS_WINDOW(topo) || !gtk_widget_translate_coordinates(w, topo, l / 2, a / 2, &x, &y)) return std::nullopt;
  return Ponto{double(x), double(y)};
}

Ponto noTopo(GtkWidget* w, double x, double y) {
  GtkWidget* topo = gtk_widget_get_toplevel(w);
  int tx = 0, ty = 0;
  if (!gtk_widget_translate_coordinates(w, topo, int(x), int(y), &tx, &ty)) return {x, y};
  return {double(tx), double(ty)};
}

// A gesture that lives as long as its widget.
template <typename G>
G* gestoDe(GtkWidget* w, G* g, const char* nome) {
  g_object_set_data_full(G_OBJECT(w), nome, g, g_object_unref);
  return g;
}

GtkWidget* caixaDeEventos(GtkWidget* filho) {
  GtkWidget* caixa = gtk_event_box_new();
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(caixa), FALSE);
  gtk_widget_add_events(caixa, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_KEY_PRESS_MASK);
  if (filho) gtk_container_add(GTK_CONTAINER(caixa), filho);
  return caixa;
}

struct EstadoDoToque {
  GtkWidget* vista = nullptr; // weak
  Ponto posicao;
};

} // namespace

GtkWidget* PontoDoToque::criar(const std::function<GtkWidget*(Leitor ler)>& construtor) {
  auto estado = std::make_shared<EstadoDoToque>();
  Leitor ler = [fraco = std::weak_ptr<EstadoDoToque>(estado)]() -> Ponto {
    auto e = fraco.lock();
    if (!e) return {};
    if (e->posicao != Ponto{}) return e->posicao;
    return centroDe(e->vista).value_or(Ponto{});
  };
  GtkWidget* caixa = caixaDeEventos(construtor ? construtor(ler) : nullptr);
  estado->vista = caixa;
  g_object_add_weak_pointer(G_OBJECT(caixa), reinterpret_cast<gpointer*>(&estado->vista));
  g_object_set_data_full(G_OBJECT(caixa), "zerezi-toque", new std::shared_ptr<EstadoDoToque>(estado),
                         [](gpointer d) { delete static_cast<std::shared_ptr<EstadoDoToque>*>(d); });
  // In the capture phase, so a child that handles the press does not hide it.
  auto* g = gestoDe(caixa, gtk_gesture_multi_press_new(caixa), "zerezi-gesto-toque");
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(g), 0);
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(g), GTK_PHASE_CAPTURE);
  g_signal_connect(g, "pressed", G_CALLBACK(+[](GtkGestureMultiPress* g, gint, gdouble x, gdouble y, gpointer) {
                     GtkWidget* w = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(g));
                     auto* e = static_cast<std::shared_ptr<EstadoDoToque>*>(g_object_get_data(G_OBJECT(w), "zerezi-toque"));
                     if (e) (*e)->posicao = noTopo(w, x, y);
                   }),
                   nullptr);
  return caixa;
}

namespace {

struct Abertura {
  std::function<void(Ponto)> aoAbrirMenu;
};

Abertura* aberturaDe(GtkWidget* w) { return static_cast<Abertura*>(g_object_get_data(G_OBJECT(w), "zerezi-abertura")); }

void abrirEm(GtkWidget* caixa, double x, double y) {
  if (auto* a = aberturaDe(caixa); a && a->aoAbrirMenu) {
    auto f = a->aoAbrirMenu; // the menu may outlive the view
    f(noTopo(caixa, x, y));
  }
}

} // namespace

GtkWidget* ComMenuDeContexto::criar(std::function<void(Ponto)> aoAbrirMenu, GtkWidget* filho, bool comGestos) {
  GtkWidget* caixa = caixaDeEventos(filho);
  gtk_widget_set_can_focus(caixa, TRUE);
  g_object_set_data_full(G_OBJECT(caixa), "zerezi-abertura", new Abertura{std::move(aoAbrirMenu)},
                         [](gpointer d) { delete static_cast<Abertura*>(d); });

  g_signal_connect(caixa, "key-press-event", G_CALLBACK(+[](GtkWidget* w, GdkEventKey* e, gpointer) -> gboolean {
                     const bool shift = (e->state & GDK_SHIFT_MASK) != 0;
                     if (e->keyval != GDK_KEY_Menu && !(e->keyval == GDK_KEY_F10 && shift)) return FALSE;
                     // Consumed even when not laid out: nothing else should take it.
                     if (auto c = centroDe(w)) {
                       if (auto* a = aberturaDe(w); a && a->aoAbrirMenu) {
                         auto f = a->aoAbrirMenu;
                         f(*c);
                       }
                     }
                     return TRUE;
                   }),
                   nullptr);

  // The keyboard triggers apply to the element pressed last.
  auto* foco = gestoDe(caixa, gtk_gesture_multi_press_new(caixa), "zerezi-gesto-foco");
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(foco), 0);
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(foco), GTK_PHASE_CAPTURE);
  g_signal_connect(foco, "pressed", G_CALLBACK(+[](GtkGestureMultiPress* g, gint, gdouble, gdouble, gpointer) {
                     gtk_widget_grab_focus(gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(g)));
                   }),
                   nullptr);

  if (comGestos) {
    auto* direito = gestoDe(caixa, gtk_gesture_multi_press_new(caixa), "zerezi-gesto-direito");
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(direito), GDK_BUTTON_SECONDARY);
    g_signal_connect(direito, "pressed", G_CALLBACK(+[](GtkGestureMultiPress* g, gint, gdouble x, gdouble y, gpointer) {
                       abrirEm(gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(g)), x, y);
                     }),
                     nullptr);
    auto* longo = gestoDe(caixa, gtk_gesture_long_press_new(caixa), "zerezi-gesto-longo");
    g_signal_connect(longo, "pressed", G_CALLBACK(+[](GtkGestureLongPress* g, gdouble x, gdouble y, gpointer) {
                       abrirEm(gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(g)), x, y);
                     }),
                     nullptr);
  }
  return caixa;
}

} // namespace zerezi::largura
