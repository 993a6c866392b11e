#include "ui/equipe/logo_da_equipe.hpp"

#include <gtk/gtk.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>

#include "app/janela/navegador.hpp"
#include "base/objeto_g.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/menus/escolha_no_sistema.hpp"
#include "ui/menus/espera_do_fechamento.hpp"
#include "ui/menus/largura.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi {

namespace logo_da_equipe_detalhe {

using logo_da_equipe::kLadoDaLogo;
using logo_da_equipe::kZoomMaximo;

// More pixels than the frame can show at the largest zoom only cost memory;
// a huge picture is decoded already reduced.
constexpr double kMenorLadoDecodificado = kLadoDaLogo * kZoomMaximo;
constexpr double kMaiorLadoDecodificado = 8192;

struct Leitura {
  bool grandeDemais = false;
  std::optional<std::string> bytes; // none: unreadable
};

// Runs on a worker: the size first, so a huge file is never read.
Leitura lerArquivo(const std::string& caminho) {
  Leitura r;
  struct stat st {};
  if (::stat(caminho.c_str(), &st) != 0) return r;
  if (static_cast<unsigned long long>(st.st_size) > logo_da_equipe::kMaiorArquivo) {
    r.grandeDemais = true;
    return r;
  }
  std::ifstream f(caminho, std::ios::binary);
  if (!f) return r;
  std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (bytes.size() > logo_da_equipe::kMaiorArquivo) {
    r.grandeDemais = true;
    return r;
  }
  if (!f.bad()) r.bytes = std::move(bytes);
  return r;
}

// Runs on a worker. The picture upright (a camera's orientation applied).
base::ObjetoG<GdkPixbuf> decodificar(const std::string& bytes) {
  GdkPixbufLoader* leitor = gdk_pixbuf_loader_new();
  g_signal_connect(leitor, "size-prepared", G_CALLBACK(+[](GdkPixbufLoader* l, int w, int h, gpointer) {
                     if (w <= 0 || h <= 0) return;
                     const double f = std::min({1.0, kMenorLadoDecodificado / std::min(w, h),
                                                kMaiorLadoDecodificado / std::max(w, h)});
                     if (f < 1.0)
                       gdk_pixbuf_loader_set_size(l, std::max(1, int(std::lround(w * f))),
                                                  std::max(1, int(std::lround(h * f))));
                   }),
                   nullptr);
  const bool escreveu = gdk_pixbuf_loader_write(leitor, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(),
                                                nullptr);
  const bool fechou = gdk_pixbuf_loader_close(leitor, nullptr);
  base::ObjetoG<GdkPixbuf> r;
  if (escreveu && fechou)
    if (GdkPixbuf* p = gdk_pixbuf_loader_get_pixbuf(leitor)) r.reset(gdk_pixbuf_apply_embedded_orientation(p));
  g_object_unref(leitor);
  return r;
}

// The frame's side: the window's shorter side less 96, within 200..320.
int ladoDoQuadro(GtkWidget* contexto) {
  GtkWindow* janela = nullptr;
  if (Navegador* n = Navegador::raiz()) janela = n->janela();
  if (!janela && contexto)
    if (GtkWidget* topo = gtk_widget_get_toplevel(contexto); GTK_IS_WINDOW(topo)) janela = GTK_WINDOW(topo);
  int l = 0, a = 0;
  if (janela) gtk_window_get_size(janela, &l, &a);
  const int menor = (l > 0 && a > 0) ? std::min(l, a) : 416;
  return std::clamp(menor - 96, 200, 320);
}

// What the crop dialog shows: the picture covering the square, moved by
// (dx, dy) from the centre and enlarged by `zoom` (1..6).
struct Recorte {
  base::ObjetoG<GdkPixbuf> imagem;
  int lado = 0;
  double zoom = 1.0;
  double dx = 0, dy = 0;
  double dxNoInicio = 0, dyNoInicio = 0;
  bool trabalhando = false;
  GtkWidget* area = nullptr;
  GtkWidget* pronto = nullptr;
  GtkGesture* arraste = nullptr;
  std::shared_ptr<std::optional<std::string>> resultado;
  std::function<void()> fechar;

  double escala() const {
    const int w = gdk_pixbuf_get_width(imagem.get()), h = gdk_pixbuf_get_height(imagem.get());
    return double(lado) / std::min(w, h) * zoom;
  }
  // The picture always covers the square.
  void limitar() {
    const double s = escala();
    const double folgaX = std::max(0.0, (gdk_pixbuf_get_width(imagem.get()) * s - lado) / 2);
    const double folgaY = std::max(0.0, (gdk_pixbuf_get_height(imagem.get()) * s - lado) / 2);
    dx = std::clamp(dx, -folgaX, folgaX);
    dy = std::clamp(dy, -folgaY, folgaY);
  }
  void mover(double x, double y) {
    dx = x;
    dy = y;
    limitar();
    gtk_widget_queue_draw(area);
  }
  // Around the square's centre: the point under it stays there.
  void aproximar(double fator) {
    const double novo = std::clamp(zoom * fator, 1.0, kZoomMaximo);
    const double r = novo / zoom;
    zoom = novo;
    mover(dx * r, dy * r);
  }
  // The square as it is on screen, without the outline, `k` pixels per point.
  void desenhar(cairo_t* cr, double k) const {
    cairo_save(cr);
    cairo_scale(cr, k, k);
    cairo_rectangle(cr, 0, 0, lado, lado);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    const double s = escala();
    const double w = gdk_pixbuf_get_width(imagem.get()) * s, h = gdk_pixbuf_get_height(imagem.get()) * s;
    cairo_translate(cr, lado / 2.0 + dx - w / 2, lado / 2.0 + dy - h / 2);
    cairo_scale(cr, s, s);
    gdk_cairo_set_source_pixbuf(cr, imagem.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
  }
};

std::optional<std::string> emPng(const Recorte& r) {
  cairo_surface_t* sup = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kLadoDaLogo, kLadoDaLogo);
  if (cairo_surface_status(sup) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(sup);
    return std::nullopt;
  }
  cairo_t* cr = cairo_create(sup);
  r.desenhar(cr, double(kLadoDaLogo) / r.lado);
  cairo_destroy(cr);
  cairo_surface_flush(sup);
  base::ObjetoG<GdkPixbuf> quadro(gdk_pixbuf_get_from_surface(sup, 0, 0, kLadoDaLogo, kLadoDaLogo));
  cairo_surface_destroy(sup);
  if (!quadro) return std::nullopt;
  gchar* buffer = nullptr;
  gsize tamanho = 0;
  if (!gdk_pixbuf_save_to_buffer(quadro.get(), &buffer, &tamanho, "png", nullptr, nullptr)) return std::nullopt;
  std::string png(buffer, tamanho);
  g_free(buffer);
  return png;
}

void pronto(Recorte* r) {
  if (r->trabalhando || !r->area) return;
  r->trabalhando = true;
  gtk_widget_set_sensitive(r->pronto, FALSE);
  // A failed render leaves the dialog open to try again.
  std::optional<std::string> png = emPng(*r);
  r->trabalhando = false;
  gtk_widget_set_sensitive(r->pronto, TRUE);
  if (!png) return;
  *r->resultado = std::move(png);
  if (r->fechar) r->fechar();
}

gboolean desenharQuadro(GtkWidget*, cairo_t* cr, gpointer dados) {
  auto* r = static_cast<Recorte*>(dados);
  r->desenhar(cr, 1.0);
  const double lado = r->lado;
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, 2);
  gtk::retanguloArredondado(cr, 1, 1, lado - 2, lado - 2, 0.28 * lado);
  cairo_stroke(cr);
  return TRUE;
}

gboolean rolar(GtkWidget*, GdkEventScroll* e, gpointer dados) {
  auto* r = static_cast<Recorte*>(dados);
  double passo = 0;
  if (e->direction == GDK_SCROLL_UP) passo = 1;
  else if (e->direction == GDK_SCROLL_DOWN) passo = -1;
  else if (e->direction == GDK_SCROLL_SMOOTH) passo = -e->delta_y;
  if (passo == 0) return FALSE;
  r->aproximar(std::pow(1.1, passo));
  return TRUE;
}

gboolean tecla(GtkWidget*, GdkEventKey* e, gpointer dados) {
  auto* r = static_cast<Recorte*>(dados);
  constexpr double kPasso = 12;
  switch (e->keyval) {
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_KP_Add: r->aproximar(1.25); return TRUE;
    case GDK_KEY_minus:
    case GDK_KEY_KP_Subtract: r->aproximar(1 / 1.25); return TRUE;
    case GDK_KEY_Left: r->mover(r->dx + kPasso, r->dy); return TRUE;
    case GDK_KEY_Right: r->mover(r->dx - kPasso, r->dy); return TRUE;
    case GDK_KEY_Up: r->mover(r->dx, r->dy + kPasso); return TRUE;
    case GDK_KEY_Down: r->mover(r->dx, r->dy - kPasso); return TRUE;
    default: return FALSE;
  }
}

GtkWidget* botao(const char* texto, const char* nome) {
  GtkWidget* b = gtk_button_new_with_label(t(texto));
  gtk_widget_set_name(b, nome);
  atk_object_set_name(gtk_widget_get_accessible(b), t(texto));
  return b;
}

GtkWidget* conteudoDoRecorte(std::shared_ptr<Recorte> r, std::function<void()> fechar) {
  r->fechar = std::move(fechar);
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 20);

  GtkWidget* titulo = gtk_label_new(t("Ajustar a logo"));
  gtk_widget_set_name(titulo, "equipe-recorte-titulo");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  estiloLocal(titulo, "font-weight: 700; font-size: 16px;");
  gtk_box_pack_start(GTK_BOX(coluna), titulo, FALSE, FALSE, 0);

  GtkWidget* dica = gtk_label_new(t("Arraste e aproxime. O que ficar no quadro vira a logo."));
  gtk_widget_set_name(dica, "equipe-recorte-dica");
  gtk_label_set_justify(GTK_LABEL(dica), GTK_JUSTIFY_CENTER);
  gtk_label_set_line_wrap(GTK_LABEL(dica), TRUE);
  gtk_widget_set_margin_top(dica, 12);
  estiloLocal(dica, "font-size: 13px; color: alpha(@theme_fg_color, 0.65);");
  gtk_box_pack_start(GTK_BOX(coluna), dica, FALSE, FALSE, 0);

  r->area = gtk_drawing_area_new();
  GtkWidget* area = r->area;
  gtk_widget_set_name(area, "equipe-recorte");
  atk_object_set_name(gtk_widget_get_accessible(area), t("Ajustar a logo"));
  atk_object_set_description(gtk_widget_get_accessible(area),
                             t("Arraste e aproxime. O que ficar no quadro vira a logo."));
  gtk_widget_set_size_request(area, r->lado, r->lado);
  gtk_widget_set_halign(area, GTK_ALIGN_CENTER);
  gtk_widget_set_margin_top(area, 14);
  gtk_widget_set_can_focus(area, TRUE);
  gtk_widget_add_events(area, GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_KEY_PRESS_MASK | GDK_BUTTON_PRESS_MASK |
                                  GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);
  Recorte* p = r.get();
  g_signal_connect(area, "draw", G_CALLBACK(desenharQuadro), p);
  g_signal_connect(area, "scroll-event", G_CALLBACK(rolar), p);
  g_signal_connect(area, "key-press-event", G_CALLBACK(tecla), p);
  r->arraste = gtk_gesture_drag_new(area);
  g_signal_connect(r->arraste, "drag-begin", G_CALLBACK(+[](GtkGestureDrag*, double, double, gpointer d) {
                     auto* r = static_cast<Recorte*>(d);
                     r->dxNoInicio = r->dx;
                     r->dyNoInicio = r->dy;
                     gtk_widget_grab_focus(r->area);
                   }),
                   p);
  g_signal_connect(r->arraste, "drag-update", G_CALLBACK(+[](GtkGestureDrag*, double x, double y, gpointer d) {
                     auto* r = static_cast<Recorte*>(d);
                     r->mover(r->dxNoInicio + x, r->dyNoInicio + y);
                   }),
                   p);
  gtk_box_pack_start(GTK_BOX(coluna), area, FALSE, FALSE, 0);

  GtkWidget* botoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_halign(botoes, GTK_ALIGN_END);
  gtk_widget_set_margin_top(botoes, 18);
  GtkWidget* cancelar = botao("Cancelar", "equipe-recorte-cancelar");
  r->pronto = botao("Usar esta logo", "equipe-recorte-pronto");
  gtk_style_context_add_class(gtk_widget_get_style_context(r->pronto), "suggested-action");
  gtk::aoClicar(cancelar, [p] {
    if (p->fechar) p->fechar();
  });
  gtk::aoClicar(r->pronto, [p] { pronto(p); });
  gtk_box_pack_start(GTK_BOX(botoes), cancelar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(botoes), r->pronto, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), botoes, FALSE, FALSE, 0);

  // The dialog owns the crop state; the gesture goes with it.
  g_object_set_data_full(G_OBJECT(coluna), "zerezi-recorte", new std::shared_ptr<Recorte>(r), [](gpointer d) {
    auto* r = static_cast<std::shared_ptr<Recorte>*>(d);
    (*r)->area = nullptr;
    (*r)->fechar = nullptr;
    if ((*r)->arraste) g_object_unref(std::exchange((*r)->arraste, nullptr));
    delete r;
  });
  return coluna;
}

void avisar(GtkWidget* contexto, std::string texto) {
  AvisoNoTopo aviso;
  aviso.texto = std::move(texto);
  avisarNoTopo(contexto, std::move(aviso));
}

} // namespace logo_da_equipe_detalhe

logo_da_equipe::EscolhaDeArquivo& logo_da_equipe::escolhaDeArquivo() {
  static EscolhaDeArquivo escolha;
  return escolha;
}

base::Tarefa<std::optional<std::string>> recortarLogo(GtkWidget* contexto, std::string bytes) {
  namespace d = logo_da_equipe_detalhe;
  gtk::WidgetVivo tela(contexto);
  auto decodificacao = base::emTrabalhador([bytes = std::move(bytes)] { return d::decodificar(bytes); });
  base::ObjetoG<GdkPixbuf> imagem = co_await std::move(decodificacao);
  if (!tela.naTela()) co_return std::nullopt;
  if (!imagem) {
    d::avisar(tela.widget(), t("Não consegui ler esta imagem."));
    co_return std::nullopt;
  }
  auto r = std::make_shared<d::Recorte>();
  r->imagem = std::move(imagem);
  r->lado = d::ladoDoQuadro(tela.widget());
  r->resultado = std::make_shared<std::optional<std::string>>();
  auto resultado = r->resultado;
  largura::EsperaDoFechamento espera;
  GtkWidget* janela = largura::abrirPainel(
      [r](std::function<void()> fechar) { return d::conteudoDoRecorte(r, std::move(fechar)); },
      largura::OpcoesDoPainel{.largura = r->lado + 40, .altura = r->lado + 170, .nome = "equipe-recorte-dialogo"},
      espera.aviso());
  gtk_window_set_title(GTK_WINDOW(janela), t("Ajustar a logo"));
  gtk_window_set_resizable(GTK_WINDOW(janela), FALSE);
  if (r->area) gtk_widget_grab_focus(r->area);
  r.reset();
  co_await espera;
  co_return std::move(*resultado);
}

base::Tarefa<std::optional<std::string>> escolherLogoDaEquipe(GtkWidget* contexto) {
  namespace d = logo_da_equipe_detalhe;
  gtk::WidgetVivo tela(contexto);
  std::optional<std::string> caminho;
  if (const auto& escolha = logo_da_equipe::escolhaDeArquivo()) {
    auto pedido = escolha(contexto);
    caminho = co_await std::move(pedido);
  } else {
    auto pedido = largura::escolherNoSistema(contexto, t("Escolher a logo"), largura::EscolhaNoSistema::arquivo,
                                             std::string(t("Imagem")),
                                             {"*.png", "*.jpg", "*.jpeg", "*.webp", "*.PNG", "*.JPG", "*.JPEG", "*.WEBP"},
                                             {"image/png", "image/jpeg", "image/webp"});
    caminho = co_await std::move(pedido);
  }
  if (!caminho || caminho->empty()) co_return std::nullopt;
  auto leitura = base::emTrabalhador([c = *caminho] { return d::lerArquivo(c); });
  d::Leitura lido = co_await std::move(leitura);
  if (!tela.naTela()) co_return std::nullopt;
  if (lido.grandeDemais) {
    d::avisar(tela.widget(), t("Imagem grande demais (até 12 MB)."));
    co_return std::nullopt;
  }
  if (!lido.bytes) {
    d::avisar(tela.widget(), t("Não consegui ler esta imagem."));
    co_return std::nullopt;
  }
  auto recorte = recortarLogo(tela.widget(), std::move(*lido.bytes));
  co_return co_await std::move(recorte);
}

} // namespace zerezi
