#include "ui/mensagem/video/player_de_video.hpp"

#include <gtk/gtk.h>

#include <cmath>
#include <memory>
#include <stdexcept>

#include "app/janela/abertura_de_urls.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {
namespace {

constexpr double kRaio = 16;
constexpr int kLargura = 380;

struct EstadoDoReprodutor {
  std::string caminho;
  double proporcao = 16.0 / 9.0;
  bool revelado = true;
  GdkPixbuf* capa = nullptr;
  GtkWidget* tela = nullptr;
  GtkWidget* revelar = nullptr;
  std::function<base::Tarefa<void>(std::string)> abrir;
  base::EscopoDeTarefas tarefas;
  ~EstadoDoReprodutor() {
    if (capa) g_object_unref(capa);
  }
};

// The cover scaled to cover the whole view. Blurred, it is drawn from a
// copy a few pixels wide, which smooths it about as much as a wide blur.
void pintarCapa(cairo_t* cr, GdkPixbuf* capa, double w, double h, bool borrada) {
  const double cw = gdk_pixbuf_get_width(capa), ch = gdk_pixbuf_get_height(capa);
  GdkPixbuf* fonte = capa;
  double fw = cw, fh = ch;
  if (borrada) {
    fw = std::max(1.0, std::round(cw / 24));
    fh = std::max(1.0, std::round(ch / 24));
    fonte = gdk_pixbuf_scale_simple(capa, static_cast<int>(fw), static_cast<int>(fh), GDK_INTERP_BILINEAR);
    if (!fonte) return;
  }
  const double escala = std::max(w / fw, h / fh);
  cairo_save(cr);
  cairo_translate(cr, (w - fw * escala) / 2, (h - fh * escala) / 2);
  cairo_scale(cr, escala, escala);
  gdk_cairo_set_source_pixbuf(cr, fonte, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_paint(cr);
  cairo_restore(cr);
  if (fonte != capa) g_object_unref(fonte);
}

gboolean desenhar(GtkWidget* w, cairo_t* cr, gpointer d) {
  auto* e = static_cast<EstadoDoReprodutor*>(d);
  const double largura = gtk_widget_get_allocated_width(w), altura = gtk_widget_get_allocated_height(w);
  gtk::retanguloArredondado(cr, 0, 0, largura, altura, kRaio);
  cairo_clip(cr);
  if (e->capa) {
    pintarCapa(cr, e->capa, largura, altura, !e->revelado);
  } else {
    GdkRGBA fundo{0.2, 0.2, 0.22, 1};
    gtk_style_context_lookup_color(gtk_widget_get_style_context(w), "theme_unfocused_bg_color", &fundo);
    gdk_cairo_set_source_rgba(cr, &fundo);
    cairo_paint(cr);
    // A shade darker than the window, so the frame reads as one.
    GdkRGBA frente{0, 0, 0, 1};
    gtk_style_context_lookup_color(gtk_widget_get_style_context(w), "theme_fg_color", &frente);
    cairo_set_source_rgba(cr, frente.red, frente.green, frente.blue, 0.10);
    cairo_paint(cr);
  }
  if (!e->revelado) return FALSE; // the reveal button sits in the middle
  // The play badge: a 52 px dark circle with a white triangle.
  const double cx = largura / 2, cy = altura / 2;
  cairo_arc(cr, cx, cy, 26, 0, 2 * G_PI);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
  cairo_fill(cr);
  cairo_move_to(cr, cx - 8, cy - 12);
  cairo_line_to(cr, cx + 13, cy);
  cairo_line_to(cr, cx - 8, cy + 12);
  cairo_close_path(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 1);
  cairo_fill(cr);
  return FALSE;
}

base::Tarefa<void> abrirVideo(EstadoDoReprodutor* e) {
  GtkWidget* tela = e->tela;
  try {
    auto abertura = e->abrir(e->caminho);
    co_await std::move(abertura);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& erro) {
    avisarNoTopo(tela, AvisoNoTopo{erro.what()});
  }
}

gboolean tocar(GtkWidget*, GdkEventButton* ev, gpointer d) {
  auto* e = static_cast<EstadoDoReprodutor*>(d);
  if (ev->button != GDK_BUTTON_PRIMARY || ev->type != GDK_BUTTON_PRESS) return FALSE;
  if (!e->revelado) return TRUE; // only the button reveals a sensitive video
  e->tarefas.disparar(abrirVideo(e), "abrir um vídeo gerado");
  return TRUE;
}

base::Tarefa<void> lerCapa(EstadoDoReprodutor* e) {
  const std::string capa = capaDoVideo(e->caminho);
  // Named first: g++ 12 destroys a capturing lambda written inside co_await twice.
  auto ler = [capa]() -> GdkPixbuf* {
    if (!g_file_test(capa.c_str(), G_FILE_TEST_IS_REGULAR)) return nullptr;
    return gdk_pixbuf_new_from_file_at_scale(capa.c_str(), 2 * kLargura, -1, TRUE, nullptr);
  };
  GdkPixbuf* p = co_await base::emTrabalhador(std::move(ler));
  if (!p) co_return;
  e->capa = p;
  gtk_widget_queue_draw(e->tela);
}

} // namespace

std::string capaDoVideo(const std::string& caminho) {
  if (caminho.ends_with(".mp4")) return caminho.substr(0, caminho.size() - 4) + ".webp";
  return caminho + ".webp";
}

GtkWidget* ReprodutorDoVideo(const std::string& caminho, double proporcao, bool sensivel, OpcoesDoReprodutor opcoes) {
  instalarEstiloDaMensagem();
  auto* e = new EstadoDoReprodutor;
  e->caminho = caminho;
  e->proporcao = proporcao > 0 && std::isfinite(proporcao) ? proporcao : 16.0 / 9.0;
  e->revelado = !sensivel;
  e->abrir = opcoes.abrir ? std::move(opcoes.abrir)
                          : [](std::string c) { return AberturaDeUrls::instance().abrirArquivo(std::move(c)); };

  GtkWidget* quadro = gtk_aspect_frame_new(nullptr, 0, 0, static_cast<float>(e->proporcao), FALSE);
  gtk_frame_set_shadow_type(GTK_FRAME(quadro), GTK_SHADOW_NONE);
  gtk_widget_set_name(quadro, "video-reprodutor");
  g_object_set_data_full(G_OBJECT(quadro), "estado", e, [](gpointer d) { delete static_cast<EstadoDoReprodutor*>(d); });

  GtkWidget* sobre = gtk_overlay_new();
  GtkWidget* caixa = gtk_event_box_new();
  gtk_widget_set_name(caixa, "video-tocar");
  gtk_widget_set_tooltip_text(caixa, t("Abrir no reprodutor"));
  GtkWidget* tela = gtk_drawing_area_new();
  e->tela = tela;
  // A drawing has no height of its own: the widest the ratio allows in a card.
  const int largura = e->proporcao > 1 ? kLargura : e->proporcao == 1 ? 300 : 230;
  gtk_widget_set_size_request(tela, largura, static_cast<int>(std::lround(largura / e->proporcao)));
  g_signal_connect(tela, "draw", G_CALLBACK(desenhar), e);
  gtk_container_add(GTK_CONTAINER(caixa), tela);
  g_signal_connect(caixa, "button-press-event", G_CALLBACK(tocar), e);
  gtk_container_add(GTK_CONTAINER(sobre), caixa);

  if (!e->revelado) {
    GtkWidget* botao = gtk_button_new();
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_pack_start(GTK_BOX(linha), gtk_image_new_from_icon_name("view-reveal-symbolic", GTK_ICON_SIZE_BUTTON),
                       FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha), gtk_label_new(t("Toque para ver")), FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(botao), linha);
    gtk_widget_set_name(botao, "video-revelar");
    gtk_widget_set_halign(botao, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(botao, GTK_ALIGN_CENTER);
    e->revelar = botao;
    g_signal_connect(botao, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer d) {
                       auto* e = static_cast<EstadoDoReprodutor*>(d);
                       e->revelado = true;
                       gtk_widget_destroy(GTK_WIDGET(b));
                       e->revelar = nullptr;
                       gtk_widget_queue_draw(e->tela);
                     }),
                     e);
    gtk_overlay_add_overlay(GTK_OVERLAY(sobre), botao);
  }
  gtk_container_add(GTK_CONTAINER(quadro), sobre);
  gtk_widget_show_all(quadro);
  e->tarefas.disparar(lerCapa(e), "ler a capa de um vídeo gerado");
  return quadro;
}

DesenhoDoVideoSendoCriado desenhoDoVideoSendoCriado(double w, double h, double t) {
  DesenhoDoVideoSendoCriado d;
  if (w <= 0 || h <= 0) return d;
  for (double y = 23; y < h - 16; y += 14) {
    for (double x = 7; x < w; x += 14) {
      const double onda = (std::sin(((x + y) / (w + h) - t) * 2 * G_PI) + 1) / 2;
      d.pontos.push_back({x, y, onda * 2.4 + 0.7, onda * 0.28 + 0.08});
    }
  }
  const double o = std::fmod(t * 24, 24);
  for (double y : {4.0, h - 12}) {
    for (double x = -o; x < w; x += 24) d.furos.push_back({x + 6, y});
  }
  return d;
}

void pintarVideoSendoCriado(cairo_t* cr, double w, double h, double t, const GdkRGBA& cor) {
  const auto d = desenhoDoVideoSendoCriado(w, h, t);
  for (const auto& p : d.pontos) {
    cairo_set_source_rgba(cr, cor.red, cor.green, cor.blue, cor.alpha * p.opacidade);
    cairo_arc(cr, p.x, p.y, p.raio, 0, 2 * G_PI);
    cairo_fill(cr);
  }
  cairo_set_source_rgba(cr, cor.red, cor.green, cor.blue, cor.alpha * 0.22);
  for (const auto& f : d.furos) {
    cairo_save(cr);
    cairo_translate(cr, f.x, f.y);
    gtk::retanguloArredondado(cr, 0, 0, 12, 8, 2);
    cairo_restore(cr);
    cairo_fill(cr);
  }
}

} // namespace zerezi
