#include "ui/ia_local_page/logo_do_modelo.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "base/tarefa.hpp"
#include "ia_local/catalogo.hpp"
#include "ia_local/logos_da_ia_local.hpp"
#include "ia_local/vitrine.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace logo_do_modelo {

constexpr std::uint32_t kPaleta[] = {0xFF2563EB, 0xFF7C3AED, 0xFF0F766E, 0xFFDB2777,
                                     0xFFD97706, 0xFF059669, 0xFF4F46E5, 0xFFDC2626};

// What one logo widget shows; it lives as long as the widget, and a load that
// ends after it is gone finds its weak reference expired.
struct EstadoDoLogo {
  GtkWidget* area = nullptr;
  std::string nome;
  std::string logo;
  std::uint32_t cor = 0;
  double tamanho = 0;
  std::string iniciais;
  GdkPixbuf* imagem = nullptr;
  bool falhou = false;

  ~EstadoDoLogo() {
    if (imagem) g_object_unref(imagem);
  }

  void receber(const std::string& bytes) {
    GdkPixbufLoader* leitor = gdk_pixbuf_loader_new();
    GError* erro = nullptr;
    const bool escrito =
        gdk_pixbuf_loader_write(leitor, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &erro);
    g_clear_error(&erro);
    const bool fechado = gdk_pixbuf_loader_close(leitor, &erro);
    g_clear_error(&erro);
    GdkPixbuf* px = escrito && fechado ? gdk_pixbuf_loader_get_pixbuf(leitor) : nullptr;
    if (px && gdk_pixbuf_get_width(px) > 0 && gdk_pixbuf_get_height(px) > 0) {
      if (imagem) g_object_unref(imagem);
      imagem = GDK_PIXBUF(g_object_ref(px));
      falhou = false;
    } else {
      // Bytes that are no image bring the initials back rather than an empty square.
      falhou = true;
    }
    g_object_unref(leitor);
    gtk_widget_queue_draw(area);
  }
};

using Vivo = std::shared_ptr<EstadoDoLogo>;

base::Tarefa<void> buscarLogo(std::weak_ptr<EstadoDoLogo> fraco, std::string logo) {
  auto carga = LogosDaIaLocal::instance().carregar(logo);
  std::optional<LogosDaIaLocal::Bytes> bytes = co_await std::move(carga);
  const Vivo e = fraco.lock();
  // Gone, or showing another logo now: this result is not for it.
  if (!e || e->logo != logo || !bytes) co_return;
  e->receber(*bytes);
}

void pedir(const Vivo& e) {
  if (e->logo.empty()) return;
  auto& logos = LogosDaIaLocal::instance();
  if (const auto* bytes = logos.emMemoria(e->logo)) {
    e->receber(*bytes);
    return;
  }
  if (logos.tentouSemSucesso(e->logo)) return;
  base::disparar(buscarLogo(e, e->logo), "logo do modelo");
}

void cantos(cairo_t* cr, double lado, double raio) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, lado - raio, raio, raio, -G_PI / 2, 0);
  cairo_arc(cr, lado - raio, lado - raio, raio, 0, G_PI / 2);
  cairo_arc(cr, raio, lado - raio, raio, G_PI / 2, G_PI);
  cairo_arc(cr, raio, raio, raio, G_PI, 3 * G_PI / 2);
  cairo_close_path(cr);
}

void fonte(cairo_t* cr, std::uint32_t cor, double escurecer = 0) {
  const double k = 1 - escurecer;
  cairo_set_source_rgb(cr, ((cor >> 16) & 0xFF) / 255.0 * k, ((cor >> 8) & 0xFF) / 255.0 * k,
                       (cor & 0xFF) / 255.0 * k);
}

gboolean desenhar(GtkWidget* w, cairo_t* cr, gpointer dados) {
  const auto* e = static_cast<Vivo*>(dados)->get();
  const double s = e->tamanho;
  const double raio = 0.26 * s;
  GtkStyleContext* estilo = gtk_widget_get_style_context(w);

  cairo_save(cr);
  cantos(cr, s, raio);
  cairo_clip(cr);
  GdkRGBA superficie{1, 1, 1, 1};
  gtk_style_context_lookup_color(estilo, "theme_base_color", &superficie);
  gdk_cairo_set_source_rgba(cr, &superficie);
  cairo_paint(cr);

  if (e->imagem && !e->falhou) {
    // Cover: the short side fills the square, the long one is cropped.
    gtk::pintarCobrindo(cr, e->imagem, s, s);
  } else {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, s, s);
    cairo_pattern_add_color_stop_rgb(g, 0, ((e->cor >> 16) & 0xFF) / 255.0, ((e->cor >> 8) & 0xFF) / 255.0,
                                     (e->cor & 0xFF) / 255.0);
    cairo_pattern_add_color_stop_rgb(g, 1, ((e->cor >> 16) & 0xFF) / 255.0 * 0.75,
                                     ((e->cor >> 8) & 0xFF) / 255.0 * 0.75, (e->cor & 0xFF) / 255.0 * 0.75);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);

    PangoLayout* texto = gtk_widget_create_pango_layout(w, e->iniciais.c_str());
    PangoFontDescription* f = pango_font_description_copy(pango_context_get_font_description(
        pango_layout_get_context(texto)));
    pango_font_description_set_absolute_size(f, std::max(1.0, 0.38 * s) * PANGO_SCALE);
    pango_font_description_set_weight(f, static_cast<PangoWeight>(800));
    pango_layout_set_font_description(texto, f);
    pango_font_description_free(f);
    PangoRectangle tinta, logico;
    pango_layout_get_pixel_extents(texto, &tinta, &logico);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, (s - logico.width) / 2.0 - logico.x, (s - tinta.height) / 2.0 - tinta.y);
    pango_cairo_show_layout(cr, texto);
    g_object_unref(texto);
  }
  cairo_restore(cr);

  GdkRGBA borda{0.5, 0.5, 0.5, 0.4};
  if (!gtk_style_context_lookup_color(estilo, "borders", &borda)) borda = {0.5, 0.5, 0.5, 0.4};
  borda.alpha *= 0.55;
  cairo_save(cr);
  cairo_translate(cr, 0.5, 0.5);
  cantos(cr, s - 1, std::max(0.0, raio - 0.5));
  gdk_cairo_set_source_rgba(cr, &borda);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_restore(cr);
  return FALSE;
}

const std::map<std::string, FamiliaDoCatalogo>& familiasDaReserva() {
  static const std::map<std::string, FamiliaDoCatalogo> mapa = [] {
    std::map<std::string, FamiliaDoCatalogo> m;
    try {
      for (auto& f : catalogo::lerCatalogoCompleto(catalogo::embutido()).familias) m.emplace(f.id, f);
    } catch (...) {
      m.clear();
    }
    return m;
  }();
  return mapa;
}

} // namespace logo_do_modelo

GtkWidget* LogoDoModelo(const std::string& nome, const std::string& logo, std::optional<std::uint32_t> cor,
                        double tamanho) {
  using namespace logo_do_modelo;
  GtkWidget* w = gtk_drawing_area_new();
  const int lado = std::max(1, static_cast<int>(tamanho + 0.5));
  gtk_widget_set_size_request(w, lado, lado);
  gtk_widget_set_halign(w, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(w, GTK_ALIGN_CENTER);
  auto* vivo = new Vivo(std::make_shared<EstadoDoLogo>());
  EstadoDoLogo& e = **vivo;
  e.area = w;
  e.nome = nome;
  e.logo = logo;
  e.cor = cor.value_or(corDeReserva(nome));
  e.tamanho = tamanho;
  e.iniciais = iniciais(nome);
  g_object_set_data_full(G_OBJECT(w), "zerezi-logo-do-modelo", vivo, [](gpointer d) { delete static_cast<Vivo*>(d); });
  g_signal_connect(w, "draw", G_CALLBACK(desenhar), vivo);
  // A picture beside the model's name: it announces nothing.
  atk_object_set_role(gtk_widget_get_accessible(w), ATK_ROLE_REDUNDANT_OBJECT);
  pedir(*vivo);
  gtk_widget_show(w);
  return w;
}

std::uint32_t corDeReserva(const std::string& nome) {
  gchar* baixo = g_utf8_strdown(nome.c_str(), static_cast<gssize>(nome.size()));
  glong n = 0;
  gunichar2* unidades = baixo ? g_utf8_to_utf16(baixo, -1, nullptr, &n, nullptr) : nullptr;
  std::uint32_t h = 0;
  for (glong i = 0; unidades && i < n; ++i) h = (31u * h + unidades[i]) & 0x7FFFFFFFu;
  g_free(unidades);
  g_free(baixo);
  return logo_do_modelo::kPaleta[h % 8];
}

std::optional<FamiliaDoCatalogo> familiaDaReserva(const std::string& familia) {
  const auto& m = logo_do_modelo::familiasDaReserva();
  if (const auto it = m.find(familia); it != m.end()) return it->second;
  return std::nullopt;
}

std::optional<VistaDoLogo> vistaDoLogo(GtkWidget* w) {
  auto* vivo = w ? static_cast<logo_do_modelo::Vivo*>(g_object_get_data(G_OBJECT(w), "zerezi-logo-do-modelo")) : nullptr;
  if (!vivo) return std::nullopt;
  const auto& e = **vivo;
  return VistaDoLogo{e.nome, e.logo, e.cor, e.iniciais, e.imagem && !e.falhou};
}

GtkWidget* logoPeloNome(const std::string& nome) {
  const std::string familia = familiaPeloNome(nome);
  const auto reserva = familia.empty() ? std::nullopt : familiaDaReserva(familia);
  return LogoDoModelo(familia.empty() ? nome : familia, reserva ? reserva->logo : std::string(),
                      reserva ? reserva->cor : std::nullopt, 18);
}

} // namespace zerezi
