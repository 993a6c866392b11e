#include "dazudirs/telas/pintor.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace zerezi {

// Unity builds put several files in one unit: these names stay apart.
namespace sala_do_pintor {
namespace {

void argb(cairo_t* cr, std::uint32_t cor) {
  cairo_set_source_rgba(cr, ((cor >> 16) & 0xFF) / 255.0, ((cor >> 8) & 0xFF) / 255.0, (cor & 0xFF) / 255.0,
                        ((cor >> 24) & 0xFF) / 255.0);
}

constexpr std::uint32_t kTinta = 0xFF253144;
constexpr std::uint32_t kBochecha = 0x88F49AA9;

// An ellipse as a closed sub-path, of full width `l` and height `a`.
void elipse(cairo_t* cr, double cx, double cy, double l, double a) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, l / 2, a / 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_close_path(cr);
  cairo_restore(cr);
}

// Half of the ellipse inscribed in a box, from angle `de` to `ate`.
void meiaElipse(cairo_t* cr, double x0, double y0, double x1, double y1, double de, double ate) {
  cairo_save(cr);
  cairo_translate(cr, (x0 + x1) / 2, (y0 + y1) / 2);
  cairo_scale(cr, (x1 - x0) / 2, (y1 - y0) / 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, de, ate);
  cairo_restore(cr);
}

void linha(cairo_t* cr, double x0, double y0, double x1, double y1) {
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
}

void corpo(cairo_t* cr, const std::string& forma) {
  cairo_new_path(cr);
  if (forma == "gota") {
    cairo_move_to(cr, 64, 10);
    cairo_curve_to(cr, 20, 48, 12, 100, 64, 112);
    cairo_curve_to(cr, 116, 100, 108, 48, 64, 10);
    cairo_close_path(cr);
  } else if (forma == "estrela") {
    for (int i = 0; i < 10; ++i) {
      const double angulo = i * M_PI / 5 - M_PI / 2;
      const double raio = i % 2 == 0 ? 53 : 28;
      const double x = 64 + raio * std::cos(angulo), y = 65 + raio * std::sin(angulo);
      if (i == 0)
        cairo_move_to(cr, x, y);
      else
        cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
  } else if (forma == "fantasminha") {
    cairo_move_to(cr, 22, 112);
    cairo_line_to(cr, 22, 58);
    cairo_curve_to(cr, 22, 2, 106, 2, 106, 58);
    cairo_line_to(cr, 106, 112);
    cairo_line_to(cr, 86, 100);
    cairo_line_to(cr, 64, 114);
    cairo_line_to(cr, 42, 100);
    cairo_close_path(cr);
  } else if (forma == "bloco") {
    const double x0 = 18, y0 = 24, x1 = 110, y1 = 112, r = 19;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1 - r, y0 + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x1 - r, y1 - r, r, 0, M_PI / 2);
    cairo_arc(cr, x0 + r, y1 - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x0 + r, y0 + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
  } else if (forma == "nuvem") {
    elipse(cr, 64, 79, 108, 62);
    elipse(cr, 54, 59, 58, 68);
    elipse(cr, 83, 67, 50, 68);
  } else {
    elipse(cr, 64, 66, 92, 96);
  }
  // Overlapping parts of the cloud merge into one body.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr);
}

bool em(HumorDaDazudir h, std::initializer_list<HumorDaDazudir> grupo) {
  return std::find(grupo.begin(), grupo.end(), h) != grupo.end();
}

void rosto(cairo_t* cr, HumorDaDazudir h, PontoDaDazudir olhar) {
  using H = HumorDaDazudir;
  const double gx = std::isnan(olhar.x) ? 0 : std::clamp(olhar.x, -1.0, 1.0);
  const double gy = std::isnan(olhar.y) ? 0 : std::clamp(olhar.y, -1.0, 1.0);
  const bool fechados = em(h, {H::dormindo, H::descansando, H::bocejando, H::rindo});
  const bool arregalados = em(h, {H::surpreso, H::alerta});

  argb(cr, kTinta);
  cairo_set_line_width(cr, 4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);

  for (double x : {48.0, 80.0}) {
    if (fechados || (h == H::piscando && x == 48.0)) {
      linha(cr, x - 5, 60, x + 5, 60);
    } else {
      elipse(cr, x + 3 * gx, 60 + 2 * gy, arregalados ? 9 : 7, arregalados || h == H::curioso ? 14 : 10);
      cairo_fill(cr);
    }
  }

  if (em(h, {H::preocupado, H::triste, H::acolhedor, H::bravo})) {
    // The inner ends (towards the middle) raised, or lowered when angry.
    const double dentro = h == H::bravo ? 51 : 47, fora = h == H::bravo ? 47 : 51;
    linha(cr, 42, fora, 54, dentro);
    linha(cr, 74, dentro, 86, fora);
  }

  if (em(h, {H::timido, H::acolhedor})) {
    argb(cr, kBochecha);
    elipse(cr, 38, 74, 13, 6);
    elipse(cr, 90, 74, 13, 6);
    cairo_fill(cr);
    argb(cr, kTinta);
  }

  if (em(h, {H::confuso, H::pensando, H::surpreso, H::alerta, H::bocejando})) {
    elipse(cr, 64, 81, arregalados ? 10 : 7, h == H::bocejando ? 16 : 10);
    cairo_stroke(cr);
  } else if (h == H::bravo) {
    linha(cr, 55, 83, 73, 83);
  } else if (em(h, {H::rindo, H::comemorando})) {
    meiaElipse(cr, 51, 72, 77, 94, 0, M_PI);
    cairo_close_path(cr);
    cairo_fill(cr);
  } else if (em(h, {H::triste, H::preocupado})) {
    meiaElipse(cr, 53, 82, 75, 99, M_PI, 2 * M_PI);
    cairo_stroke(cr);
  } else {
    meiaElipse(cr, 53, 70, 75, 87, 0, M_PI);
    cairo_stroke(cr);
  }
}

} // namespace
} // namespace sala_do_pintor
using namespace sala_do_pintor;

void PersonagemDaDazudir::pintar(cairo_t* cr, double largura, double altura) const {
  if (!(largura > 0) || !(altura > 0)) return;
  cairo_save(cr);
  cairo_scale(cr, largura / 128, altura / 128);
  argb(cr, cor);
  corpo(cr, forma);
  rosto(cr, humor, olhar);
  cairo_restore(cr);
}

void pintarBrilhoDaCor(cairo_t* cr, double largura, double altura, std::uint32_t argb, double alfaNoCentro,
                       double alfaNaBorda) {
  const double r = ((argb >> 16) & 0xFF) / 255.0;
  const double g = ((argb >> 8) & 0xFF) / 255.0;
  const double b = (argb & 0xFF) / 255.0;
  const double raio = std::min(largura, altura) / 2;
  cairo_pattern_t* gradiente =
      cairo_pattern_create_radial(largura / 2, altura / 2, 0, largura / 2, altura / 2, raio);
  cairo_pattern_add_color_stop_rgba(gradiente, 0, r, g, b, alfaNoCentro);
  cairo_pattern_add_color_stop_rgba(gradiente, 1, r, g, b, alfaNaBorda);
  cairo_set_source(cr, gradiente);
  cairo_arc(cr, largura / 2, altura / 2, raio, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(gradiente);
}

} // namespace zerezi
