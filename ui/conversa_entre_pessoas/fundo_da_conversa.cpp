#include <gtk/gtk.h>

#include <cmath>

#include "ui/conversa_entre_pessoas/conversa_entre_pessoas.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace fundo_da_conversa_detalhe {

constexpr int kInicio = 12;
constexpr int kPasso = 44;

// The pattern under the content: the primary colour at 4.5 %, a circle of
// radius 3 and a short diagonal stroke at each grid point.
gboolean pintar(GtkWidget* w, cairo_t* cr, gpointer) {
  GdkRGBA cor{0.21, 0.52, 0.89, 1};
  gtk_style_context_lookup_color(gtk_widget_get_style_context(w), "theme_selected_bg_color", &cor);
  cairo_save(cr);
  cairo_set_source_rgba(cr, cor.red, cor.green, cor.blue, 0.045);
  cairo_set_line_width(cr, 1);
  // Only what the frame repaints: a long thread is many screens tall and
  // its whole pattern would be stroked again for every frame.
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
  for (const PontoDoFundo& p : pontosDoFundo(gtk_widget_get_allocated_width(w), gtk_widget_get_allocated_height(w))) {
    if (p.x + 17 < x0 || p.x - 4 > x1 || p.y + 17 < y0 || p.y - 4 > y1) continue;
    cairo_new_sub_path(cr);
    cairo_arc(cr, p.x, p.y, 3, 0, 2 * M_PI);
    cairo_move_to(cr, p.x + 12, p.y + 12);
    cairo_line_to(cr, p.x + 16, p.y + 16);
  }
  cairo_stroke(cr);
  cairo_restore(cr);
  return FALSE;
}

void instalarEstilo() {
  static bool feito = false;
  if (!feito) feito = gtk::instalarCss(".conversa-fundo { background-color: alpha(@theme_fg_color, 0.025); }");
}

} // namespace fundo_da_conversa_detalhe

std::vector<PontoDoFundo> pontosDoFundo(int largura, int altura) {
  using namespace fundo_da_conversa_detalhe;
  std::vector<PontoDoFundo> r;
  for (int y = kInicio; y < altura; y += kPasso)
    for (int x = kInicio; x < largura; x += kPasso) r.push_back({x, y});
  return r;
}

// Painted before the widget's children: the class handler draws them after.
void pintarFundoDaConversa(GtkWidget* w) {
  g_signal_connect(w, "draw", G_CALLBACK(fundo_da_conversa_detalhe::pintar), nullptr);
}

GtkWidget* FundoDaConversa(GtkWidget* filho) {
  fundo_da_conversa_detalhe::instalarEstilo();
  GtkWidget* caixa = gtk_event_box_new();
  gtk_widget_set_name(caixa, "conversa-fundo");
  gtk_style_context_add_class(gtk_widget_get_style_context(caixa), "conversa-fundo");
  gtk_widget_set_app_paintable(caixa, TRUE);
  // The event box paints the low surface; the pattern goes over it.
  g_signal_connect(caixa, "draw", G_CALLBACK(+[](GtkWidget* w, cairo_t* cr, gpointer) -> gboolean {
                     GtkStyleContext* c = gtk_widget_get_style_context(w);
                     gtk_render_background(c, cr, 0, 0, gtk_widget_get_allocated_width(w),
                                           gtk_widget_get_allocated_height(w));
                     return fundo_da_conversa_detalhe::pintar(w, cr, nullptr);
                   }),
                   nullptr);
  if (filho) gtk_container_add(GTK_CONTAINER(caixa), filho);
  return caixa;
}

} // namespace zerezi
