// The open-menu registry and the route that hands a right click outside an
// open menu on to what lies under the pointer.
#include <gtk/gtk.h>

#include <algorithm>

#include "ui/menus/largura.hpp"

namespace zerezi::largura {

namespace {

std::vector<GtkWidget*>& registro() {
  static std::vector<GtkWidget*> r;
  return r;
}

bool naTela(GtkWidget* w) { return gtk_widget_get_mapped(w) && gtk_widget_get_realized(w); }

std::optional<Retangulo> retanguloNaTela(GtkWidget* w) {
  if (!naTela(w)) return std::nullopt;
  GtkWidget* topo = gtk_widget_get_toplevel(w);
  GdkWindow* janela = topo ? gtk_widget_get_window(topo) : nullptr;
  int x = 0, y = 0, ox = 0, oy = 0;
  if (!janela || !gtk_widget_translate_coordinates(w, topo, 0, 0, &x, &y)) return std::nullopt;
  gdk_window_get_origin(janela, &ox, &oy);
  return Retangulo{double(ox + x), double(oy + y), double(gtk_widget_get_allocated_width(w)),
                   double(gtk_widget_get_allocated_height(w))};
}

// Closes whatever holds the entry `marca`: a menu, a popover or a panel.
void fecharOQueContem(GtkWidget* marca) {
  if (GtkWidget* m = gtk_widget_get_ancestor(marca, GTK_TYPE_MENU_SHELL)) {
    gtk_menu_shell_cancel(GTK_MENU_SHELL(m));
  } else if (GtkWidget* p = gtk_widget_get_ancestor(marca, GTK_TYPE_POPOVER)) {
    gtk_popover_popdown(GTK_POPOVER(p));
  } else if (GtkWidget* t = gtk_widget_get_toplevel(marca); GTK_IS_WINDOW(t) && gtk_window_get_modal(GTK_WINDOW(t))) {
    gtk_widget_destroy(t);
  }
}

GdkDevice* ponteiroPadrao() {
  GdkDisplay* d = gdk_display_get_default();
  GdkSeat* s = d ? gdk_display_get_default_seat(d) : nullptr;
  return s ? gdk_seat_get_pointer(s) : nullptr;
}

// The application's ordinary window under a point of the screen, and the
// deepest of its subwindows there with the point in its coordinates.
GdkWindow* janelaSob(Ponto p, double& x, double& y) {
  GdkWindow* achada = nullptr;
  GList* topos = gtk_window_list_toplevels();
  for (GList* l = topos; l; l = l->next) {
    GtkWidget* t = GTK_WIDGET(l->data);
    if (gtk_window_get_window_type(GTK_WINDOW(t)) != GTK_WINDOW_TOPLEVEL || !naTela(t)) continue;
    GdkWindow* g = gtk_widget_get_window(t);
    int ox = 0, oy = 0;
    gdk_window_get_origin(g, &ox, &oy);
    if (p.x < ox || p.y < oy || p.x >= ox + gdk_window_get_width(g) || p.y >= oy + gdk_window_get_height(g)) continue;
    // With windows over one another, the active one is in front.
    if (!achada || gtk_window_is_active(GTK_WINDOW(t))) {
      achada = g;
      x = p.x - ox;
      y = p.y - oy;
    }
  }
  g_list_free(topos);
  for (bool desceu = achada != nullptr; desceu;) {
    desceu = false;
    GList* filhas = gdk_window_get_children(achada);
    // Topmost first.
    for (GList* l = filhas; l; l = l->next) {
      GdkWindow* f = GDK_WINDOW(l->data);
      if (!gdk_window_is_visible(f)) continue;
      int fx = 0, fy = 0;
      gdk_window_get_position(f, &fx, &fy);
      if (x < fx || y < fy || x >= fx + gdk_window_get_width(f) || y >= fy + gdk_window_get_height(f)) continue;
      achada = f;
      x -= fx;
      y -= fy;
      desceu = true;
      break;
    }
    g_list_free(filhas);
  }
  return achada;
}

void entregar(GdkEventType tipo, GdkWindow* janela, double x, double y, Ponto naTela, GdkDevice* dispositivo) {
  GdkEvent* e = gdk_event_new(tipo);
  e->button.window = GDK_WINDOW(g_object_ref(janela));
  e->button.send_event = TRUE;
  e->button.time = GDK_CURRENT_TIME;
  e->button.x = x;
  e->button.y = y;
  e->button.x_root = naTela.x;
  e->button.y_root = naTela.y;
  e->button.button = GDK_BUTTON_SECONDARY;
  e->button.state = tipo == GDK_BUTTON_RELEASE ? GDK_BUTTON3_MASK : 0;
  gdk_event_set_device(e, dispositivo);
  gtk_main_do_event(e);
  gdk_event_free(e);
}

} // namespace

GtkWidget* MarcaDeMenuAberto::criar(GtkWidget* filho) {
  registro().push_back(filho);
  g_signal_connect(filho, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     auto& r = registro();
                     r.erase(std::remove(r.begin(), r.end(), w), r.end());
                   }),
                   nullptr);
  return filho;
}

GtkWidget* contextoDoMenuAberto() {
  for (GtkWidget* w : registro())
    if (naTela(w)) return w;
  return nullptr;
}

void limparMenuAberto() { registro().clear(); }

std::vector<Retangulo> retangulosDoMenuAberto() {
  std::vector<Retangulo> r;
  for (GtkWidget* w : registro())
    if (auto q = retanguloNaTela(w)) r.push_back(*q);
  return r;
}

void repetirCliqueDireito(Ponto p, GdkDevice* dispositivo) {
  if (!dispositivo) dispositivo = ponteiroPadrao();
  double x = 0, y = 0;
  GdkWindow* janela = janelaSob(p, x, y);
  if (!janela || !dispositivo) return;
  entregar(GDK_BUTTON_PRESS, janela, x, y, p, dispositivo);
  entregar(GDK_BUTTON_RELEASE, janela, x, y, p, dispositivo);
}

namespace detalhe {

struct RotaDoCliqueDireito {
  gulong gancho = 0;
  guint sinal = 0;
  bool gravado = false;
  Ponto naTela;
  GdkDevice* dispositivo = nullptr; // referenced while recorded
};

namespace {

// Sees every press of the application while the menu is open, whichever
// widget it goes to (the menu's grab sends presses elsewhere to the menu).
gboolean aoPressionar(GSignalInvocationHint*, guint n, const GValue* valores, gpointer dado) {
  auto* rota = static_cast<RotaDoCliqueDireito*>(dado);
  if (n < 2 || rota->gravado) return TRUE;
  auto* e = static_cast<GdkEvent*>(g_value_get_boxed(&valores[1]));
  if (!e || e->type != GDK_BUTTON_PRESS || e->button.button != GDK_BUTTON_SECONDARY) return TRUE;
  const Ponto p{e->button.x_root, e->button.y_root};
  if (dentroDoMenu(retangulosDoMenuAberto(), p)) return TRUE;
  GtkWidget* marca = contextoDoMenuAberto();
  if (!marca) return TRUE;
  rota->gravado = true;
  rota->naTela = p;
  if (GdkDevice* d = gdk_event_get_device(e)) rota->dispositivo = GDK_DEVICE(g_object_ref(d));
  // Closed right after this event, once its handlers have run.
  GWeakRef* fraca = g_new0(GWeakRef, 1);
  g_weak_ref_init(fraca, marca);
  g_idle_add_full(
      G_PRIORITY_HIGH,
      +[](gpointer d) -> gboolean {
        if (auto* m = static_cast<GtkWidget*>(g_weak_ref_get(static_cast<GWeakRef*>(d)))) {
          if (naTela(m)) fecharOQueContem(m);
          g_object_unref(m);
        }
        return G_SOURCE_REMOVE;
      },
      fraca,
      [](gpointer d) {
        g_weak_ref_clear(static_cast<GWeakRef*>(d));
        g_free(d);
      });
  return TRUE;
}

struct Repeticao {
  Ponto naTela;
  GdkDevice* dispositivo;
};

} // namespace

GuardaDaRota::GuardaDaRota() : rota_(new RotaDoCliqueDireito) {
  rota_->sinal = g_signal_lookup("button-press-event", GTK_TYPE_WIDGET);
  rota_->gancho = g_signal_add_emission_hook(rota_->sinal, 0, aoPressionar, rota_, nullptr);
}

GuardaDaRota::~GuardaDaRota() { fechar(false); }

void GuardaDaRota::fechar(bool semResultado) {
  auto* rota = std::exchange(rota_, nullptr);
  if (!rota) return;
  g_signal_remove_emission_hook(rota->sinal, rota->gancho);
  limparMenuAberto();
  if (semResultado && rota->gravado) {
    // After the next frame: the closed menu has let go of the pointer.
    auto* r = new Repeticao{rota->naTela, std::exchange(rota->dispositivo, nullptr)};
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        +[](gpointer d) -> gboolean {
          auto* r = static_cast<Repeticao*>(d);
          repetirCliqueDireito(r->naTela, r->dispositivo);
          return G_SOURCE_REMOVE;
        },
        r,
        [](gpointer d) {
          auto* r = static_cast<Repeticao*>(d);
          if (r->dispositivo) g_object_unref(r->dispositivo);
          delete r;
        });
  }
  if (rota->dispositivo) g_object_unref(rota->dispositivo);
  delete rota;
}

} // namespace detalhe

} // namespace zerezi::largura
