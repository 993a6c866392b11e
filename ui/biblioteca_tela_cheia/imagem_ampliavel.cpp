#include "ui/biblioteca_tela_cheia/imagem_ampliavel.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/objeto_g.hpp"
#include "base/tarefa.hpp"
#include "ui/biblioteca_pecas/desfoque.hpp"
#include "ui/mensagem/midias/imagem_da_fonte.hpp"

namespace zerezi::biblioteca_ui {
namespace {

// Large enough for a full-screen picture zoomed a good way in; a bigger
// decode would cost memory for detail few screens can show.
constexpr int kLadoNitido = 2560;
// A covered picture is decoded this small, so no detail exists to leak, and
// blurred at that size by what sigma 28 is at the size it is drawn.
constexpr int kLadoDesfocado = 64;
constexpr double kSigmaNaTela = 28.0;

struct Imagem {
  base::ObjetoG<GdkPixbuf> pixbuf;
  base::ObjetoG<GdkPixbuf> borrada; // the small decode blurred, for `sigmaDaBorrada`
  double sigmaDaBorrada = 0;
  ModoDaImagem modo = ModoDaImagem::nitida;
  bool pronta = false;
  double escala = 1.0;
  double ox = 0, oy = 0; // pan, in view pixels, from the centred position
  double escalaNoGesto = 1.0;
  // The picture's own size when its file tells it: a blur is drawn as large
  // as the sharp picture would be. 0 when unknown (spread over the box).
  int larguraNatural = 0, alturaNatural = 0;
  base::EscopoDeTarefas tarefas;
};

Imagem* de(GtkWidget* w) {
  return w ? static_cast<Imagem*>(g_object_get_data(G_OBJECT(w), "zerezi-imagem-ampliavel")) : nullptr;
}

// The fitted scale of the decoded picture in a box of w × h.
double encaixe(const Imagem& im, double w, double h) {
  if (!im.pixbuf) return 1.0;
  const double pw = gdk_pixbuf_get_width(im.pixbuf.get()), ph = gdk_pixbuf_get_height(im.pixbuf.get());
  if (im.modo == ModoDaImagem::desfocada) {
    if (im.larguraNatural <= 0 || im.alturaNatural <= 0) return std::min(w / pw, h / ph);
    const double natural = std::min({w / im.larguraNatural, h / im.alturaNatural, 1.0});
    return natural * im.larguraNatural / pw;
  }
  // A small picture keeps its own size.
  return std::min({w / pw, h / ph, 1.0});
}

void limitarDeslocamento(Imagem& im, GtkWidget* w) {
  if (!im.pixbuf) return;
  const double bw = gtk_widget_get_allocated_width(w), bh = gtk_widget_get_allocated_height(w);
  const double s = encaixe(im, bw, bh) * im.escala;
  const double folgaX = std::max(0.0, (gdk_pixbuf_get_width(im.pixbuf.get()) * s - bw) / 2);
  const double folgaY = std::max(0.0, (gdk_pixbuf_get_height(im.pixbuf.get()) * s - bh) / 2);
  im.ox = std::clamp(im.ox, -folgaX, folgaX);
  im.oy = std::clamp(im.oy, -folgaY, folgaY);
}

gboolean desenhar(GtkWidget* w, cairo_t* cr, gpointer) {
  Imagem* im = de(w);
  if (!im || !im->pronta) return FALSE;
  if (!im->pixbuf) {
    // Nothing decoded: the broken-picture icon in the middle.
    GdkPixbuf* icone = gtk_icon_theme_load_icon(gtk_icon_theme_get_default(), "image-missing-symbolic", 64,
                                                GTK_ICON_LOOKUP_FORCE_SIZE, nullptr);
    if (icone) {
      gdk_cairo_set_source_pixbuf(cr, icone, (gtk_widget_get_allocated_width(w) - gdk_pixbuf_get_width(icone)) / 2.0,
                                  (gtk_widget_get_allocated_height(w) - gdk_pixbuf_get_height(icone)) / 2.0);
      cairo_paint_with_alpha(cr, 0.7);
      g_object_unref(icone);
    }
    return FALSE;
  }
  const double bw = gtk_widget_get_allocated_width(w), bh = gtk_widget_get_allocated_height(w);
  const double pw = gdk_pixbuf_get_width(im->pixbuf.get()), ph = gdk_pixbuf_get_height(im->pixbuf.get());
  const double s = encaixe(*im, bw, bh) * im->escala;
  cairo_save(cr);
  GdkPixbuf* fonte = im->pixbuf.get();
  if (im->modo == ModoDaImagem::desfocada) {
    const double sigma = kSigmaNaTela / std::max(s, 1e-3);
    if (!im->borrada || std::abs(sigma - im->sigmaDaBorrada) > 0.25) {
      im->borrada = base::ObjetoG<GdkPixbuf>(desfocarGaussiano(im->pixbuf.get(), sigma));
      im->sigmaDaBorrada = sigma;
    }
    if (!im->borrada) return FALSE;
    fonte = im->borrada.get();
  }
  cairo_translate(cr, bw / 2 + im->ox - pw * s / 2, bh / 2 + im->oy - ph * s / 2);
  cairo_scale(cr, s, s);
  gdk_cairo_set_source_pixbuf(cr, fonte, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr),
                           im->modo == ModoDaImagem::desfocada ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_GOOD);
  // No dark rim where the filter would read past the edge.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_rectangle(cr, 0, 0, pw, ph);
  cairo_fill(cr);
  cairo_restore(cr);
  return FALSE;
}

base::Tarefa<void> decodificar(GtkWidget* w, AppState* estado, std::string fonte) {
  Imagem* im = de(w);
  const int lado = im->modo == ModoDaImagem::desfocada ? kLadoDesfocado : kLadoNitido;
  if (im->modo == ModoDaImagem::desfocada && g_path_is_absolute(fonte.c_str())) {
    auto medir = [fonte] {
      std::pair<int, int> t{0, 0};
      gdk_pixbuf_get_file_info(fonte.c_str(), &t.first, &t.second);
      return t;
    };
    const auto [l, a] = co_await base::emTrabalhador(std::move(medir));
    im = de(w);
    im->larguraNatural = l;
    im->alturaNatural = a;
  }
  auto carregar = carregarImagemDaFonte(estado, std::move(fonte), lado, lado);
  base::ObjetoG<GdkPixbuf> pix = co_await std::move(carregar);
  // The scope dies with the view, so `w` is still alive here.
  im = de(w);
  im->pixbuf = std::move(pix);
  im->pronta = true;
  gtk_widget_queue_draw(w);
}

} // namespace

GtkWidget* imagemAmpliavel(AppState& estado, const std::string& fonte, ModoDaImagem modo, const std::string& nome) {
  GtkWidget* w = gtk_drawing_area_new();
  gtk_widget_set_name(w, nome.c_str());
  gtk_widget_set_hexpand(w, TRUE);
  gtk_widget_set_vexpand(w, TRUE);
  // Presses and moves reach the view, and from it the pager's drag above.
  gtk_widget_add_events(w, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK | GDK_TOUCH_MASK);
  auto* im = new Imagem;
  im->modo = modo;
  g_object_set_data_full(G_OBJECT(w), "zerezi-imagem-ampliavel", im, [](gpointer d) { delete static_cast<Imagem*>(d); });
  g_signal_connect(w, "draw", G_CALLBACK(desenhar), nullptr);
  g_signal_connect(w, "size-allocate", G_CALLBACK(+[](GtkWidget* w, GdkRectangle*, gpointer) {
                     if (Imagem* im = de(w)) limitarDeslocamento(*im, w);
                   }),
                   nullptr);
  if (modo == ModoDaImagem::nitida) {
    gtk_widget_add_events(w, GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_TOUCHPAD_GESTURE_MASK);
    g_signal_connect(w, "scroll-event", G_CALLBACK(+[](GtkWidget* w, GdkEventScroll* ev, gpointer) -> gboolean {
                       if (!(ev->state & GDK_CONTROL_MASK)) return FALSE;
                       double passo = 0;
                       if (ev->direction == GDK_SCROLL_UP) passo = -1;
                       else if (ev->direction == GDK_SCROLL_DOWN) passo = 1;
                       else if (ev->direction == GDK_SCROLL_SMOOTH) passo = ev->delta_y;
                       if (passo != 0) ampliarImagem(w, std::pow(1.15, -passo), ev->x, ev->y);
                       return TRUE;
                     }),
                     nullptr);
    GtkGesture* pinca = gtk_gesture_zoom_new(w);
    g_object_set_data_full(G_OBJECT(w), "zerezi-pinca", pinca, g_object_unref);
    g_signal_connect(pinca, "begin", G_CALLBACK(+[](GtkGesture*, GdkEventSequence*, gpointer d) {
                       if (Imagem* im = de(GTK_WIDGET(d))) im->escalaNoGesto = im->escala;
                     }),
                     w);
    g_signal_connect(pinca, "scale-changed", G_CALLBACK(+[](GtkGestureZoom* g, gdouble fator, gpointer d) {
                       GtkWidget* w = GTK_WIDGET(d);
                       Imagem* im = de(w);
                       if (!im || im->escala <= 0) return;
                       double x = gtk_widget_get_allocated_width(w) / 2.0;
                       double y = gtk_widget_get_allocated_height(w) / 2.0;
                       gtk_gesture_get_bounding_box_center(GTK_GESTURE(g), &x, &y);
                       ampliarImagem(w, im->escalaNoGesto * fator / im->escala, x, y);
                     }),
                     w);
  }
  im->tarefas.disparar(decodificar(w, &estado, fonte), "decodificar uma imagem da biblioteca");
  return w;
}

double escalaDaImagem(GtkWidget* imagem) {
  Imagem* im = de(imagem);
  return im ? im->escala : 1.0;
}

void ampliarImagem(GtkWidget* imagem, double fator, double x, double y) {
  Imagem* im = de(imagem);
  if (!im || im->modo != ModoDaImagem::nitida || !(fator > 0)) return;
  const double antes = im->escala;
  im->escala = std::clamp(antes * fator, kEscalaMinimaDaImagem, kEscalaMaximaDaImagem);
  if (im->escala == antes) return;
  // The point under the pointer stays under it.
  const double cx = gtk_widget_get_allocated_width(imagem) / 2.0 + im->ox;
  const double cy = gtk_widget_get_allocated_height(imagem) / 2.0 + im->oy;
  const double k = im->escala / antes;
  im->ox += (x - cx) * (1 - k);
  im->oy += (y - cy) * (1 - k);
  if (im->escala == kEscalaMinimaDaImagem) im->ox = im->oy = 0;
  limitarDeslocamento(*im, imagem);
  gtk_widget_queue_draw(imagem);
}

bool moverImagem(GtkWidget* imagem, double dx, double dy) {
  Imagem* im = de(imagem);
  if (!im || im->escala <= kEscalaMinimaDaImagem) return false;
  im->ox += dx;
  im->oy += dy;
  limitarDeslocamento(*im, imagem);
  gtk_widget_queue_draw(imagem);
  return true;
}

bool imagemPronta(GtkWidget* imagem) {
  Imagem* im = de(imagem);
  return im && im->pronta;
}

} // namespace zerezi::biblioteca_ui
