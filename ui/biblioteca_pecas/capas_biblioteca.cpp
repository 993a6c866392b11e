// The covers of library entries: a picture (blurred when sensitive), a box
// tinted with the file's type, or a generated video's cover.
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <system_error>

#include "app/video/cliente_do_video.hpp"
#include "base/objeto_g.hpp"
#include "base/tarefa.hpp"
#include "core/documentos/documentos.hpp"
#include "textos/idioma.hpp"
#include "ui/biblioteca_pecas/desfoque.hpp"
#include "ui/biblioteca_pecas/pecas_biblioteca.hpp"
#include "ui/biblioteca_pecas/pecas_privado.hpp"
#include "ui/mensagem/midias/imagem_da_fonte.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::biblioteca_ui {

namespace {

using Pixbuf = base::ObjetoG<GdkPixbuf>;

// Full covers fill tiles of at most 160; compact ones are 44.
constexpr int kLadoCheio = 160, kLadoCompacto = 44;
constexpr unsigned kCorDoVideo = 0xD9485F;

// What the cover's own surface paints: a picture or a tint, then a veil.
struct SuperficieDaCapa {
  Pixbuf imagem;
  // The picture as cairo paints it, converted once rather than every frame.
  cairo_surface_t* pintura = nullptr;
  ~SuperficieDaCapa() {
    if (pintura) cairo_surface_destroy(pintura);
  }
  CorDaPeca tinta;
  double opacidadeDaTinta = 0;
  double veu = 0; // black, this opaque
  double raio = 0;
  base::EscopoDeTarefas tarefas;
  // The video cover's lookup, kept while it runs.
  std::unique_ptr<ClienteDoVideo> cliente;
};

SuperficieDaCapa* superficieDe(GtkWidget* w) {
  return static_cast<SuperficieDaCapa*>(g_object_get_data(G_OBJECT(w), "zerezi-superficie-da-capa"));
}

gboolean pintarSuperficie(GtkWidget* w, cairo_t* cr, gpointer) {
  auto* s = superficieDe(w);
  if (!s) return FALSE;
  const double l = gtk_widget_get_allocated_width(w), a = gtk_widget_get_allocated_height(w);
  cairo_save(cr);
  gtk::retanguloArredondado(cr, 0, 0, l, a, std::min(s->raio, std::min(l, a) / 2));
  cairo_clip(cr);
  if (s->imagem) {
    GdkPixbuf* p = s->imagem.get();
    if (!s->pintura) s->pintura = gdk_cairo_surface_create_from_pixbuf(p, 1, nullptr);
    const double pw = gdk_pixbuf_get_width(p), ph = gdk_pixbuf_get_height(p);
    const double escala = std::max(l / pw, a / ph);
    cairo_save(cr);
    cairo_translate(cr, (l - pw * escala) / 2, (a - ph * escala) / 2);
    cairo_scale(cr, escala, escala);
    cairo_set_source_surface(cr, s->pintura, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
  } else if (s->opacidadeDaTinta > 0) {
    double r, g, b, o;
    resolverCor(s->tinta, w, r, g, b, o);
    cairo_set_source_rgba(cr, r, g, b, o * s->opacidadeDaTinta);
    cairo_paint(cr);
  }
  if (s->veu > 0) {
    cairo_set_source_rgba(cr, 0, 0, 0, s->veu);
    cairo_paint(cr);
  }
  cairo_restore(cr);
  return FALSE;
}

GtkWidget* novaSuperficie(SuperficieDaCapa*& s, double raio) {
  GtkWidget* area = gtk_drawing_area_new();
  s = new SuperficieDaCapa;
  s->raio = raio;
  g_object_set_data_full(G_OBJECT(area), "zerezi-superficie-da-capa", s,
                         [](gpointer d) { delete static_cast<SuperficieDaCapa*>(d); });
  g_signal_connect(area, "draw", G_CALLBACK(pintarSuperficie), nullptr);
  gtk_widget_set_hexpand(area, TRUE);
  gtk_widget_set_vexpand(area, TRUE);
  return area;
}

// Decodes `fonte` to cover the box, blurs it when asked, and paints it.
base::Tarefa<void> carregarNaSuperficie(GtkWidget* area, SuperficieDaCapa* s, AppState* estado, std::string fonte,
                                        int lado, double sigma) {
  auto carregar = carregarImagemDaFonte(estado, std::move(fonte), lado, lado, Encaixe::cobrir);
  Pixbuf p = co_await std::move(carregar);
  if (!p) co_return; // the tint stays: nothing that cannot be shown is shown
  if (sigma > 0) {
    // Shared references: either side may be dropped first.
    std::shared_ptr<GdkPixbuf> bruta(GDK_PIXBUF(g_object_ref(p.get())), g_object_unref);
    auto desfocar = [bruta, sigma] {
      return std::shared_ptr<GdkPixbuf>(desfocarGaussiano(bruta.get(), sigma * detalhe::kDensidade),
                                        [](GdkPixbuf* b) { if (b) g_object_unref(b); });
    };
    std::shared_ptr<GdkPixbuf> borrada = co_await base::emTrabalhador(std::move(desfocar));
    if (!borrada) co_return; // never the plain picture of a sensitive file
    p = Pixbuf::referenciar(borrada.get());
  }
  s->imagem = std::move(p);
  gtk_widget_queue_draw(area);
}

GtkWidget* iconeBranco(const char* nome, int tamanho) {
  GtkWidget* i = gtk_image_new_from_icon_name(nome, GTK_ICON_SIZE_BUTTON);
  gtk_image_set_pixel_size(GTK_IMAGE(i), tamanho);
  gtk_style_context_add_class(gtk_widget_get_style_context(i), "zb-icone-branco");
  gtk_widget_set_halign(i, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(i, GTK_ALIGN_CENTER);
  return i;
}

GtkWidget* sobreposicao(GtkWidget* base) {
  GtkWidget* o = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(o), base);
  gtk_widget_set_hexpand(o, TRUE);
  gtk_widget_set_vexpand(o, TRUE);
  return o;
}

void acrescentar(GtkWidget* sobre, GtkWidget* filho) {
  gtk_overlay_add_overlay(GTK_OVERLAY(sobre), filho);
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(sobre), filho, TRUE);
}

bool arquivoNaoVazio(const std::string& caminho) {
  std::error_code ec;
  return !caminho.empty() && std::filesystem::is_regular_file(caminho, ec) &&
         std::filesystem::file_size(caminho, ec) > 0 && !ec;
}

base::Tarefa<void> buscarCapaDoVideo(GtkWidget* area, SuperficieDaCapa* s, AppState* estado, std::string videoId,
                                     int lado, double sigma) {
  auto busca = s->cliente->capa(std::move(videoId));
  std::optional<std::string> caminho = co_await std::move(busca);
  if (!caminho || !arquivoNaoVazio(*caminho)) co_return;
  auto carregar = carregarNaSuperficie(area, s, estado, *caminho, lado, sigma);
  co_await std::move(carregar);
}

// The type box: small shows the icon alone, large the extension and name too.
struct CaixaDeTipo {
  GtkWidget* icone = nullptr;
  GtkWidget* extensao = nullptr;
  GtkWidget* nome = nullptr;
  bool compacto = false;
  bool grande = true;
};

void ajustarCaixaDeTipo(CaixaDeTipo* c, int altura, bool sempre = false) {
  const bool grande = !c->compacto && altura >= 90;
  if (grande == c->grande && !sempre) return;
  c->grande = grande;
  gtk_image_set_pixel_size(GTK_IMAGE(c->icone), grande ? 30 : 20);
  gtk_widget_set_visible(c->extensao, grande);
  gtk_widget_set_visible(c->nome, grande);
}

GtkWidget* caixaDeTipo(const ItemDaBiblioteca& item, bool compacto) {
  const TipoDoArquivo tipo = item.tipo();
  const CorDaPeca cor = _corDoTipo(tipo);
  SuperficieDaCapa* s = nullptr;
  GtkWidget* area = novaSuperficie(s, compacto ? 7 : 8);
  s->tinta = cor;
  s->opacidadeDaTinta = 0.10;
  GtkWidget* sobre = sobreposicao(area);
  gtk_widget_set_name(sobre, ("capa-tipo-" + item.id).c_str());

  auto* c = new CaixaDeTipo;
  c->compacto = compacto;
  g_object_set_data_full(G_OBJECT(sobre), "zerezi-caixa-de-tipo", c,
                         [](gpointer d) { delete static_cast<CaixaDeTipo*>(d); });
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_halign(coluna, GTK_ALIGN_FILL);
  gtk_widget_set_valign(coluna, GTK_ALIGN_CENTER);
  gtk_widget_set_margin_start(coluna, 8);
  gtk_widget_set_margin_end(coluna, 8);
  // One class per type: a style sheet per widget costs a parse each.
  const std::string classeDoTipo = "zb-tipo-" + std::string(biblioteca::nomeDoTipo(tipo));

  c->icone = gtk_image_new_from_icon_name(_iconeDoTipo(tipo, item.nome).c_str(), GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_name(c->icone, ("capa-tipo-icone-" + item.id).c_str());
  gtk_image_set_pixel_size(GTK_IMAGE(c->icone), 30);
  gtk_style_context_add_class(gtk_widget_get_style_context(c->icone), classeDoTipo.c_str());
  gtk_box_pack_start(GTK_BOX(coluna), c->icone, FALSE, FALSE, 0);

  std::string ext = Documentos::extensaoDe(item.nome);
  for (char& ch : ext)
    if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
  if (ext.empty()) ext = t("Arquivo");
  c->extensao = gtk_label_new(nullptr);
  char* marcado = g_markup_printf_escaped("<b><span letter_spacing=\"800\">%s</span></b>", ext.c_str());
  gtk_label_set_markup(GTK_LABEL(c->extensao), marcado);
  g_free(marcado);
  gtk_widget_set_name(c->extensao, ("capa-tipo-extensao-" + item.id).c_str());
  gtk_label_set_ellipsize(GTK_LABEL(c->extensao), PANGO_ELLIPSIZE_END);
  gtk_style_context_add_class(gtk_widget_get_style_context(c->extensao), classeDoTipo.c_str());
  gtk_box_pack_start(GTK_BOX(coluna), c->extensao, FALSE, FALSE, 0);

  c->nome = gtk_label_new(item.nome.c_str());
  gtk_widget_set_name(c->nome, ("capa-tipo-nome-" + item.id).c_str());
  gtk_label_set_line_wrap(GTK_LABEL(c->nome), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(c->nome), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_lines(GTK_LABEL(c->nome), 2);
  gtk_label_set_ellipsize(GTK_LABEL(c->nome), PANGO_ELLIPSIZE_END);
  gtk_label_set_justify(GTK_LABEL(c->nome), GTK_JUSTIFY_CENTER);
  gtk_label_set_max_width_chars(GTK_LABEL(c->nome), 1);
  gtk_style_context_add_class(gtk_widget_get_style_context(c->nome), "zb-nome-da-capa");
  gtk_box_pack_start(GTK_BOX(coluna), c->nome, FALSE, FALSE, 0);
  gtk_widget_show_all(coluna);
  acrescentar(sobre, coluna);

  // The size is known only once laid out; the overlay asks nothing of its
  // overlays, so what they show never feeds back into the size.
  g_signal_connect(sobre, "size-allocate", G_CALLBACK(+[](GtkWidget* w, GdkRectangle* a, gpointer) {
                     if (auto* c = static_cast<CaixaDeTipo*>(g_object_get_data(G_OBJECT(w), "zerezi-caixa-de-tipo")))
                       ajustarCaixaDeTipo(c, a->height);
                   }),
                   nullptr);
  return sobre;
}

GtkWidget* capaDaImagem(AppState& estado, const ItemDaBiblioteca& item, bool compacto) {
  SuperficieDaCapa* s = nullptr;
  GtkWidget* area = novaSuperficie(s, compacto ? 7 : 8);
  // A muted tint until the picture is there, and for good when it fails.
  s->tinta = _corDoTipo(TipoDoArquivo::imagem);
  s->opacidadeDaTinta = 0.10;
  const int lado = (compacto ? kLadoCompacto : kLadoCheio) * detalhe::kDensidade;
  const double sigma = item.sensivel ? (compacto ? 10 : 18) : 0;
  if (item.sensivel) {
    s->veu = 0.28;
    gtk_widget_set_name(area, ("capa-sensivel-" + item.id).c_str());
  } else {
    gtk_widget_set_name(area, ("capa-imagem-" + item.id).c_str());
  }
  s->tarefas.disparar(carregarNaSuperficie(area, s, &estado, item.caminho, lado, sigma), "capa da biblioteca");
  GtkWidget* sobre = sobreposicao(area);
  if (item.sensivel) acrescentar(sobre, iconeBranco("view-conceal-symbolic", compacto ? 16 : 22));
  return sobre;
}

} // namespace

namespace detalhe {

void raioDaCapa(GtkWidget* capa, double raio) {
  if (!capa) return;
  if (auto* s = superficieDe(capa)) {
    s->raio = raio;
    gtk_widget_queue_draw(capa);
  }
  if (GTK_IS_BIN(capa)) raioDaCapa(gtk_bin_get_child(GTK_BIN(capa)), raio);
}

} // namespace detalhe

GtkWidget* _CapaDoVideo(AppState& estado, const ItemDaBiblioteca& item, bool compacto) {
  detalhe::instalarEstilos();
  SuperficieDaCapa* s = nullptr;
  GtkWidget* area = novaSuperficie(s, compacto ? 7 : 8);
  CorDaPeca video;
  video.r = ((kCorDoVideo >> 16) & 0xFF) / 255.0;
  video.g = ((kCorDoVideo >> 8) & 0xFF) / 255.0;
  video.b = (kCorDoVideo & 0xFF) / 255.0;
  s->tinta = video;
  s->opacidadeDaTinta = 0.12;
  s->veu = item.sensivel ? 0.30 : 0.12;
  const int lado = (compacto ? kLadoCompacto : kLadoCheio) * detalhe::kDensidade;
  const double sigma = item.sensivel ? (compacto ? 10 : 18) : 0;
  // Looked up once, when the cover is built.
  s->cliente = std::make_unique<ClienteDoVideo>(estado);
  s->tarefas.disparar(buscarCapaDoVideo(area, s, &estado, item.videoId, lado, sigma), "capa de um vídeo gerado");

  GtkWidget* sobre = sobreposicao(area);
  gtk_widget_set_name(sobre, ("capa-video-" + item.id).c_str());
  acrescentar(sobre, iconeBranco(item.sensivel ? "view-conceal-symbolic" : "media-playback-start-symbolic",
                                 compacto ? 18 : 30));
  if (!compacto && item.duracao > 0) {
    GtkWidget* duracao = gtk_label_new(nullptr);
    char* marcado = g_markup_printf_escaped("<span font_features=\"tnum\">%s</span>",
                                            duracaoDoVideoCurta(item.duracao).c_str());
    gtk_label_set_markup(GTK_LABEL(duracao), marcado);
    g_free(marcado);
    gtk_widget_set_name(duracao, ("duracao-video-" + item.id).c_str());
    gtk_style_context_add_class(gtk_widget_get_style_context(duracao), "zb-duracao");
    gtk_widget_set_halign(duracao, GTK_ALIGN_START);
    gtk_widget_set_valign(duracao, GTK_ALIGN_START);
    gtk_widget_set_margin_start(duracao, 6);
    gtk_widget_set_margin_top(duracao, 6);
    acrescentar(sobre, duracao);
  }
  gtk_widget_show_all(sobre);
  return sobre;
}

GtkWidget* _Capa(AppState& estado, const ItemDaBiblioteca& item, bool compacto) {
  detalhe::instalarEstilos();
  GtkWidget* capa = nullptr;
  if (!item.videoId.empty()) {
    capa = _CapaDoVideo(estado, item, compacto);
  } else if (!item.ehImagemRaster() || item.remoto) {
    capa = caixaDeTipo(item, compacto);
  } else {
    capa = capaDaImagem(estado, item, compacto);
  }
  gtk_widget_show_all(capa);
  // Hidden parts of the type box stay hidden under a later show_all.
  if (auto* c = static_cast<CaixaDeTipo*>(g_object_get_data(G_OBJECT(capa), "zerezi-caixa-de-tipo"))) {
    gtk_widget_set_no_show_all(c->extensao, TRUE);
    gtk_widget_set_no_show_all(c->nome, TRUE);
    ajustarCaixaDeTipo(c, compacto ? 0 : 90, true);
  }
  return capa;
}

} // namespace zerezi::biblioteca_ui
