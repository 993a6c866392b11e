#include "ui/pecas/marca_do_provedor.hpp"

#include <gtk/gtk.h>

#include <cmath>
#include <string>

#include "llm/entorno/marca_provedor.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

struct DadosDoDesenho {
  MarcaProvedor marca;
  int tamanho;
};

GdkRGBA corPara(GtkWidget* w, MarcaProvedor marca) {
  const CorDaMarca cor = corDaMarca(marca);
  GdkRGBA rgba{0, 0, 0, 1};
  auto* ctx = gtk_widget_get_style_context(w);
  if (cor.origem == CorDoTema::fixa) {
    const std::uint32_t v = gtk::temaEscuro() ? cor.escuro : cor.claro;
    rgba.red = ((v >> 16) & 0xFF) / 255.0;
    rgba.green = ((v >> 8) & 0xFF) / 255.0;
    rgba.blue = (v & 0xFF) / 255.0;
  } else if (cor.origem == CorDoTema::primaria) {
    if (!gtk_style_context_lookup_color(ctx, "theme_selected_bg_color", &rgba))
      gtk_style_context_get_color(ctx, gtk_style_context_get_state(ctx), &rgba);
  } else {
    gtk_style_context_get_color(ctx, gtk_style_context_get_state(ctx), &rgba);
  }
  return rgba;
}

gboolean desenhar(GtkWidget* w, cairo_t* cr, gpointer d) {
  const auto* dados = static_cast<const DadosDoDesenho*>(d);
  const GeometriaDaMarca g = geometriaDaMarca(dados->tamanho);
  const GdkRGBA cor = corPara(w, dados->marca);
  const double r = g.raio;
  const double l = g.lado;
  gtk::retanguloArredondado(cr, 0, 0, l, l, r);
  cairo_set_source_rgba(cr, cor.red, cor.green, cor.blue, 0.11);
  cairo_fill(cr);

  PangoLayout* layout = gtk_widget_create_pango_layout(w, std::string(glifoDaMarca(dados->marca)).c_str());
  PangoFontDescription* fonte = pango_font_description_new();
  pango_font_description_set_weight(fonte, PANGO_WEIGHT_BOLD);
  // The glyph's box is 0.62 of the side; letters fill about 0.7 of a font's size.
  pango_font_description_set_absolute_size(fonte, g.glifo * 0.7 * PANGO_SCALE);
  pango_layout_set_font_description(layout, fonte);
  pango_font_description_free(fonte);
  int lw = 0, lh = 0;
  pango_layout_get_pixel_size(layout, &lw, &lh);
  cairo_set_source_rgba(cr, cor.red, cor.green, cor.blue, 1);
  cairo_move_to(cr, (l - lw) / 2.0, (l - lh) / 2.0);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  return FALSE;
}

} // namespace

GtkWidget* MarcaDoProvedor(const std::string& modelo, const ProviderProfile* perfil, int tamanho) {
  const MarcaProvedor marca = marcaProvedorDaResposta(modelo, perfil);
  const std::string nome(nomeDaMarca(marca));
  GtkWidget* area = gtk_drawing_area_new();
  gtk_widget_set_name(area, ("marca-provedor-" + nome).c_str());
  gtk_widget_set_size_request(area, tamanho, tamanho);
  gtk_widget_set_halign(area, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(area, GTK_ALIGN_CENTER);
  auto* dados = new DadosDoDesenho{marca, tamanho};
  g_object_set_data_full(G_OBJECT(area), "zerezi-marca", dados,
                         [](gpointer p) { delete static_cast<DadosDoDesenho*>(p); });
  g_signal_connect(area, "draw", G_CALLBACK(desenhar), dados);
  AtkObject* acessivel = gtk_widget_get_accessible(area);
  atk_object_set_role(acessivel, ATK_ROLE_IMAGE);
  atk_object_set_name(acessivel, nome.c_str());
  return area;
}

} // namespace zerezi
