#include "motor/vista.hpp"

#include <gtk/gtk.h>

#include <exception>

namespace motor {
namespace {

struct EstadoDaVista final : Aplicativo {
  explicit EstadoDaVista(Projeto p) : projeto(std::move(p)) {
    auto [n, a] = Mensageiro::par();
    nativo = std::move(n);
    app = std::move(a);
  }

  const std::vector<std::string>& argumentos() const override { return projeto.argumentosDeEntrada(); }
  GtkWidget* conteudo() override { return widget; }
  Mensageiro mensageiro() override { return app; }
  void aposOProximoQuadro(std::function<void()> f) override;

  void pedirQuadro();
  void concluirQuadro();

  Projeto projeto;
  Mensageiro nativo;
  Mensageiro app;
  GtkWidget* widget = nullptr;
  GdkRGBA fundo{0, 0, 0, 1};
  std::vector<std::string> plugins;
  std::vector<std::function<void()>> aposQuadro;
  bool entradaAgendada = false;
  bool primeiroQuadro = false;
  bool aguardandoDesenho = false;
  guint fonteEntrada = 0;
  guint fonteQuadro = 0;
};

} // namespace
} // namespace motor

// An event box, so the view has its own native window: no-window widgets the
// module adds realise onto it and never reset the top-level window's input shape.
struct ZereziVistaDoMotor {
  GtkEventBox pai;
  motor::EstadoDaVista* estado;
};
struct ZereziVistaDoMotorClass {
  GtkEventBoxClass pai;
};

G_DEFINE_TYPE(ZereziVistaDoMotor, zerezi_vista_do_motor, GTK_TYPE_EVENT_BOX)

static guint sinal_primeiro_quadro = 0;

namespace motor {
namespace {

EstadoDaVista* estadoDe(GtkWidget* w) {
  g_return_val_if_fail(G_TYPE_CHECK_INSTANCE_TYPE(w, zerezi_vista_do_motor_get_type()), nullptr);
  return reinterpret_cast<ZereziVistaDoMotor*>(w)->estado;
}

void EstadoDaVista::aposOProximoQuadro(std::function<void()> f) {
  aposQuadro.push_back(std::move(f));
  pedirQuadro();
}

// A frame is a draw when the view can draw; while the window is hidden, the
// frame is done once the main loop has run its pending layout work.
void EstadoDaVista::pedirQuadro() {
  if (fonteQuadro || aguardandoDesenho || !widget) return;
  if (gtk_widget_is_drawable(widget)) {
    aguardandoDesenho = true;
    gtk_widget_queue_draw(widget);
    return;
  }
  fonteQuadro = g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer d) -> gboolean {
        auto* e = static_cast<EstadoDaVista*>(d);
        e->fonteQuadro = 0;
        if (gtk_widget_is_drawable(e->widget)) {
          e->pedirQuadro();
        } else {
          e->concluirQuadro();
        }
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

void EstadoDaVista::concluirQuadro() {
  if (!primeiroQuadro) {
    primeiroQuadro = true;
    g_signal_emit(widget, sinal_primeiro_quadro, 0);
  }
  auto pendentes = std::move(aposQuadro);
  aposQuadro.clear();
  for (auto& f : pendentes) {
    try {
      f();
    } catch (const std::exception& e) {
      g_critical("after-frame callback failed: %s", e.what());
    }
  }
}

gboolean rodarEntrada(gpointer d) {
  auto* e = static_cast<EstadoDaVista*>(d);
  e->fonteEntrada = 0;
  if (auto entrada = e->projeto.entrada()) {
    try {
      entrada(e);
    } catch (const std::exception& ex) {
      g_critical("the application module's entry failed: %s", ex.what());
    }
  }
  e->pedirQuadro();
  return G_SOURCE_REMOVE;
}

} // namespace
} // namespace motor

static void zerezi_vista_do_motor_realize(GtkWidget* w) {
  GTK_WIDGET_CLASS(zerezi_vista_do_motor_parent_class)->realize(w);
  auto* e = motor::estadoDe(w);
  // The module runs after the host has finished activation, so every channel
  // the host registers exists before the module's first call.
  if (e && !e->entradaAgendada) {
    e->entradaAgendada = true;
    e->fonteEntrada = g_idle_add_full(G_PRIORITY_DEFAULT, motor::rodarEntrada, e, nullptr);
  }
}

static gboolean zerezi_vista_do_motor_draw(GtkWidget* w, cairo_t* cr) {
  auto* e = motor::estadoDe(w);
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  gdk_cairo_set_source_rgba(cr, &e->fundo);
  cairo_paint(cr);
  cairo_restore(cr);
  GTK_WIDGET_CLASS(zerezi_vista_do_motor_parent_class)->draw(w, cr);
  if (e->aguardandoDesenho) {
    e->aguardandoDesenho = false;
    // Finish the frame outside the draw, so callbacks may change widgets freely.
    e->fonteQuadro = g_idle_add_full(
        G_PRIORITY_HIGH_IDLE + 30,
        [](gpointer d) -> gboolean {
          auto* est = static_cast<motor::EstadoDaVista*>(d);
          est->fonteQuadro = 0;
          est->concluirQuadro();
          return G_SOURCE_REMOVE;
        },
        e, nullptr);
  }
  return FALSE;
}

static void zerezi_vista_do_motor_unmap(GtkWidget* w) {
  GTK_WIDGET_CLASS(zerezi_vista_do_motor_parent_class)->unmap(w);
  auto* e = motor::estadoDe(w);
  if (e->aguardandoDesenho) {
    // Hidden before drawing: the frame is finished offscreen instead.
    e->aguardandoDesenho = false;
    e->pedirQuadro();
  }
}

static void zerezi_vista_do_motor_dispose(GObject* o) {
  auto* e = reinterpret_cast<ZereziVistaDoMotor*>(o)->estado;
  if (e) {
    if (e->fonteEntrada) g_source_remove(e->fonteEntrada);
    if (e->fonteQuadro) g_source_remove(e->fonteQuadro);
    e->fonteEntrada = e->fonteQuadro = 0;
    e->aposQuadro.clear();
  }
  G_OBJECT_CLASS(zerezi_vista_do_motor_parent_class)->dispose(o);
}

static void zerezi_vista_do_motor_finalize(GObject* o) {
  auto* v = reinterpret_cast<ZereziVistaDoMotor*>(o);
  delete v->estado;
  v->estado = nullptr;
  G_OBJECT_CLASS(zerezi_vista_do_motor_parent_class)->finalize(o);
}

static void zerezi_vista_do_motor_class_init(ZereziVistaDoMotorClass* k) {
  G_OBJECT_CLASS(k)->dispose = zerezi_vista_do_motor_dispose;
  G_OBJECT_CLASS(k)->finalize = zerezi_vista_do_motor_finalize;
  GTK_WIDGET_CLASS(k)->realize = zerezi_vista_do_motor_realize;
  GTK_WIDGET_CLASS(k)->draw = zerezi_vista_do_motor_draw;
  GTK_WIDGET_CLASS(k)->unmap = zerezi_vista_do_motor_unmap;
  sinal_primeiro_quadro = g_signal_new("primeiro-quadro", G_TYPE_FROM_CLASS(k), G_SIGNAL_RUN_LAST, 0,
                                       nullptr, nullptr, nullptr, G_TYPE_NONE, 0);
}

static void zerezi_vista_do_motor_init(ZereziVistaDoMotor* v) {
  v->estado = nullptr;
  gtk_widget_set_app_paintable(GTK_WIDGET(v), TRUE);
  gtk_widget_set_can_focus(GTK_WIDGET(v), TRUE);
}

namespace motor::vista {

GtkWidget* criar(Projeto projeto) {
  auto* v = reinterpret_cast<ZereziVistaDoMotor*>(g_object_new(zerezi_vista_do_motor_get_type(), nullptr));
  v->estado = new EstadoDaVista(std::move(projeto));
  v->estado->widget = GTK_WIDGET(v);
  gtk_widget_set_name(GTK_WIDGET(v), "vista_do_motor");
  return GTK_WIDGET(v);
}

bool eVista(GtkWidget* w) {
  return w && G_TYPE_CHECK_INSTANCE_TYPE(w, zerezi_vista_do_motor_get_type());
}

bool definirCorDeFundo(GtkWidget* w, const std::string& cor) {
  auto* e = estadoDe(w);
  GdkRGBA rgba;
  if (!e || !gdk_rgba_parse(&rgba, cor.c_str())) return false;
  e->fundo = rgba;
  gtk_widget_queue_draw(w);
  return true;
}

Mensageiro mensageiro(GtkWidget* w) { return estadoDe(w)->nativo; }
Mensageiro mensageiroDoApp(GtkWidget* w) { return estadoDe(w)->app; }

Registrador registrador(GtkWidget* w, const std::string& nomeDoPlugin) {
  auto* e = estadoDe(w);
  e->plugins.push_back(nomeDoPlugin);
  return Registrador(nomeDoPlugin, e->nativo, w);
}

std::vector<std::string> plugins(GtkWidget* w) { return estadoDe(w)->plugins; }
bool primeiroQuadroFeito(GtkWidget* w) { return estadoDe(w)->primeiroQuadro; }

} // namespace motor::vista
