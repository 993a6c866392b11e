// Window management of this process's one window: the view's top-level.
// Events go back to the application side on the same channel, as calls of
// "evento" with {"nome": …}.
#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "motor/canal.hpp"
#include "motor/vista.hpp"
#include "plataforma/apoio_dos_plugins.hpp"
#include "plataforma/plugins.hpp"

namespace plataforma {

namespace {

using motor::ChamadaDeMetodo;
using motor::RespostaPendente;
using motor::Valor;
namespace apoio = plataforma::apoio;

struct Gerenciador {
  std::unique_ptr<motor::CanalDeMetodo> canal;
  GtkWidget* vista = nullptr;
  GtkWindow* janela = nullptr;  // observed; cleared when destroyed
  bool impedirFechamento = false;
  bool conhecida = false;
  int x = 0, y = 0, largura = 0, altura = 0;
  GdkWindowState estado = GdkWindowState(0);
  gulong sinais[5] = {};

  ~Gerenciador() { soltarJanela(); }

  void soltarJanela() {
    if (!janela) return;
    for (gulong& s : sinais) {
      if (s) g_signal_handler_disconnect(janela, s);
      s = 0;
    }
    g_object_remove_weak_pointer(G_OBJECT(janela), reinterpret_cast<gpointer*>(&janela));
    janela = nullptr;
  }

  void evento(const char* nome) { canal->invocar("evento", motor::Mapa{{"nome", std::string(nome)}}); }

  // The view's top-level, once the view sits in one; signals are wired then.
  GtkWindow* alvo() {
    GtkWidget* topo = gtk_widget_get_toplevel(vista);
    if (!GTK_IS_WINDOW(topo)) return nullptr;
    if (janela == GTK_WINDOW(topo)) return janela;
    soltarJanela();
    janela = GTK_WINDOW(topo);
    g_object_add_weak_pointer(G_OBJECT(janela), reinterpret_cast<gpointer*>(&janela));
    sinais[0] = g_signal_connect(janela, "delete-event", G_CALLBACK(aoPedirFechar), this);
    sinais[1] = g_signal_connect(janela, "configure-event", G_CALLBACK(aoConfigurar), this);
    sinais[2] = g_signal_connect(janela, "window-state-event", G_CALLBACK(aoMudarEstado), this);
    sinais[3] = g_signal_connect(janela, "focus-in-event", G_CALLBACK(aoFocar), this);
    sinais[4] = g_signal_connect(janela, "focus-out-event", G_CALLBACK(aoDesfocar), this);
    return janela;
  }

  static gboolean aoPedirFechar(GtkWidget*, GdkEvent*, gpointer d) {
    auto* g = static_cast<Gerenciador*>(d);
    if (!g->impedirFechamento) return FALSE;
    g->evento("pedidoDeFechar");
    return TRUE;
  }

  static gboolean aoConfigurar(GtkWidget* w, GdkEventConfigure*, gpointer d) {
    auto* g = static_cast<Gerenciador*>(d);
    int x, y, l, a;
    gtk_window_get_position(GTK_WINDOW(w), &x, &y);
    gtk_window_get_size(GTK_WINDOW(w), &l, &a);
    bool primeira = !g->conhecida;
    bool moveu = x != g->x || y != g->y;
    bool redimensionou = l != g->largura || a != g->altura;
    g->conhecida = true;
    g->x = x, g->y = y, g->largura = l, g->altura = a;
    if (!primeira && moveu) g->evento("moveu");
    if (!primeira && redimensionou) g->evento("redimensionou");
    return FALSE;
  }

  static gboolean aoMudarEstado(GtkWidget*, GdkEventWindowState* e, gpointer d) {
    auto* g = static_cast<Gerenciador*>(d);
    g->estado = e->new_window_state;
    if (e->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) {
      g->evento((e->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) ? "maximizou" : "restaurou");
    }
    if ((e->changed_mask & GDK_WINDOW_STATE_ICONIFIED) && (e->new_window_state & GDK_WINDOW_STATE_ICONIFIED)) {
      g->evento("minimizou");
    }
    return FALSE;
  }

  static gboolean aoFocar(GtkWidget*, GdkEvent*, gpointer d) {
    static_cast<Gerenciador*>(d)->evento("focou");
    return FALSE;
  }
  static gboolean aoDesfocar(GtkWidget*, GdkEvent*, gpointer d) {
    static_cast<Gerenciador*>(d)->evento("desfocou");
    return FALSE;
  }

  void tratar(ChamadaDeMetodo c, RespostaPendente r);
};

void Gerenciador::tratar(ChamadaDeMetodo c, RespostaPendente r) {
  const std::string& m = c.metodo;
  const Valor& a = c.argumento;
  if (m == "garantirIniciado") {
    alvo();
    r.sucesso();
    return;
  }
  GtkWindow* w = alvo();
  if (!w) {
    r.erro("sem_janela", "the view is not inside a window");
    return;
  }
  if (m == "limites") {
    int x, y, l, al;
    gtk_window_get_position(w, &x, &y);
    gtk_window_get_size(w, &l, &al);
    r.sucesso(apoio::retangulo(x, y, l, al));
  } else if (m == "definirLimites" || m == "definirTamanho" || m == "definirPosicao") {
    auto x = apoio::numero(a, "x"), y = apoio::numero(a, "y");
    auto l = apoio::numero(a, "largura"), al = apoio::numero(a, "altura");
    bool querTamanho = m != "definirPosicao", querPosicao = m != "definirTamanho";
    if ((querTamanho && (!l || !al || *l < 1 || *al < 1)) || (querPosicao && (!x || !y))) {
      r.erro("argumento_invalido", "bounds need numbers: x, y, largura, altura");
      return;
    }
    if (querTamanho) {
      // Before the window is mapped, the default size is what it opens with.
      gtk_window_set_default_size(w, static_cast<int>(*l), static_cast<int>(*al));
      gtk_window_resize(w, static_cast<int>(*l), static_cast<int>(*al));
    }
    if (querPosicao) gtk_window_move(w, static_cast<int>(*x), static_cast<int>(*y));
    r.sucesso();
  } else if (m == "definirTamanhoMinimo") {
    auto l = apoio::numero(a, "largura"), al = apoio::numero(a, "altura");
    if (!l || !al) {
      r.erro("argumento_invalido", "largura and altura are needed");
      return;
    }
    GdkGeometry g{};
    g.min_width = static_cast<int>(*l);
    g.min_height = static_cast<int>(*al);
    gtk_window_set_geometry_hints(w, nullptr, &g, GDK_HINT_MIN_SIZE);
    r.sucesso();
  } else if (m == "definirTitulo") {
    auto t = apoio::texto(a, "titulo");
    gtk_window_set_title(w, t ? t->c_str() : "");
    if (GtkWidget* barra = gtk_window_get_titlebar(w); barra && GTK_IS_HEADER_BAR(barra)) {
      gtk_header_bar_set_title(GTK_HEADER_BAR(barra), t ? t->c_str() : "");
    }
    r.sucesso();
  } else if (m == "ocultarBarraDeTitulo") {
    bool botoes = apoio::booleano(a, "botoesVisiveis").value_or(false);
    GtkWidget* barra = gtk_window_get_titlebar(w);
    if (barra && GTK_IS_HEADER_BAR(barra) && botoes) {
      gtk_header_bar_set_title(GTK_HEADER_BAR(barra), "");
      gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(barra), TRUE);
    } else if (barra) {
      gtk_widget_hide(barra);
    } else {
      gtk_window_set_decorated(w, botoes);
    }
    r.sucesso();
  } else if (m == "estaMaximizada") {
    r.sucesso(static_cast<bool>(gtk_window_is_maximized(w)));
  } else if (m == "maximizar") {
    gtk_window_maximize(w);
    r.sucesso();
  } else if (m == "desmaximizar") {
    gtk_window_unmaximize(w);
    r.sucesso();
  } else if (m == "estaVisivel") {
    r.sucesso(static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(w))));
  } else if (m == "mostrar") {
    gtk_widget_show(GTK_WIDGET(w));
    if (estado & GDK_WINDOW_STATE_ICONIFIED) gtk_window_deiconify(w);
    r.sucesso();
  } else if (m == "ocultar") {
    gtk_widget_hide(GTK_WIDGET(w));
    r.sucesso();
  } else if (m == "focar") {
    gtk_window_present(w);
    r.sucesso();
  } else if (m == "minimizar") {
    gtk_window_iconify(w);
    r.sucesso();
  } else if (m == "definirSempreNoTopo") {
    gtk_window_set_keep_above(w, apoio::booleano(a, "ligado").value_or(false));
    r.sucesso();
  } else if (m == "definirImpedirFechamento") {
    impedirFechamento = apoio::booleano(a, "impedir").value_or(false);
    r.sucesso();
  } else if (m == "impedeFechamento") {
    r.sucesso(impedirFechamento);
  } else if (m == "fechar") {
    // The same road as the window's close button.
    gtk_window_close(w);
    r.sucesso();
  } else if (m == "destruir") {
    // Answer first: the process ends with its window.
    r.sucesso();
    gtk_widget_destroy(GTK_WIDGET(w));
  } else if (m == "aguardarProntaParaMostrar") {
    if (gtk_widget_get_realized(GTK_WIDGET(w))) {
      r.sucesso();
      return;
    }
    auto* pendente = new RespostaPendente(std::move(r));
    g_signal_connect_data(
        w, "realize", G_CALLBACK(+[](GtkWidget*, gpointer d) {
          auto* p = static_cast<RespostaPendente*>(d);
          if (p->pendente()) p->sucesso();
        }),
        pendente, [](gpointer d, GClosure*) { delete static_cast<RespostaPendente*>(d); },
        G_CONNECT_DEFAULT);
  } else {
    r.naoImplementado();
  }
}

} // namespace

void registrarGerenciadorDeJanelas(const motor::Registrador& registrador) {
  auto g = std::make_unique<Gerenciador>();
  g->vista = registrador.vista();
  g->canal = std::make_unique<motor::CanalDeMetodo>(registrador.mensageiro(), canalDoPlugin(registrador.nome()));
  Gerenciador* p = g.get();
  p->canal->definirTratador([p](ChamadaDeMetodo c, RespostaPendente r) { p->tratar(std::move(c), std::move(r)); });
  apoio::anexarAVista(registrador.vista(), "zerezi-plugin-" + registrador.nome(), std::move(g));
  p->alvo();
}

} // namespace plataforma
