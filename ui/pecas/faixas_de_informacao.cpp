#include "ui/pecas/faixas_de_informacao.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

#include "textos/idioma.hpp"
#include "ui/vista/tema.hpp"

namespace zerezi {

namespace {

// A style of the widget's own, for a colour only it takes.
void estilizarFaixa(GtkWidget* w, const std::string& css) {
  GtkCssProvider* p = gtk_css_provider_new();
  gtk_css_provider_load_from_data(p, css.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(w), GTK_STYLE_PROVIDER(p),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
  g_object_unref(p);
}

} // namespace

double fracaoDesenhada(double fracao, bool semMedida) {
  if (semMedida || std::isnan(fracao)) return 0;
  return std::clamp(fracao, 0.0, 1.0);
}

GtkWidget* FaixaDeInformacao::criar(const CamposDaFaixaDeInformacao& c) {
  GtkWidget* faixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, c.larga ? 12 : 10);
  gtk_widget_set_name(faixa, "faixa-de-informacao");
  estilizarFaixa(faixa, "box { background-color: " + corCss(c.cor, c.larga ? 0.12 : 0.08) +
                            "; border-radius: 12px; padding: " + (c.larga ? "14px 16px" : "10px 12px") + "; }");
  GtkWidget* icone = gtk_image_new_from_icon_name(c.icone.c_str(), GTK_ICON_SIZE_MENU);
  gtk_image_set_pixel_size(GTK_IMAGE(icone), c.larga ? 20 : 18);
  gtk_widget_set_valign(icone, GTK_ALIGN_START);
  estilizarFaixa(icone, "image { color: " + corCss(c.cor) + "; }");
  gtk_box_pack_start(GTK_BOX(faixa), icone, FALSE, FALSE, 0);
  GtkWidget* texto = gtk_label_new(c.texto.c_str());
  if (c.chave) gtk_widget_set_name(texto, c.chave->c_str());
  gtk_label_set_xalign(GTK_LABEL(texto), 0);
  gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(texto), PANGO_WRAP_WORD_CHAR);
  gtk_box_pack_start(GTK_BOX(faixa), texto, TRUE, TRUE, 0);
  return faixa;
}

GtkWidget* BarraDeUso::criar(const CamposDaBarraDeUso& c) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  if (!c.nome.empty()) gtk_widget_set_name(caixa, c.nome.c_str());

  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* rotulo = gtk_label_new(c.rotulo.c_str());
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  gtk_label_set_ellipsize(GTK_LABEL(rotulo), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(linha), rotulo, TRUE, TRUE, 0);
  GtkWidget* valor = gtk_label_new(c.valor.c_str());
  gtk_widget_set_name(valor, "valor");
  if (c.semMedida) gtk_widget_set_opacity(valor, 0.72);
  gtk_box_pack_end(GTK_BOX(linha), valor, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), linha, FALSE, FALSE, 0);

  GtkWidget* barra = gtk_level_bar_new_for_interval(0, 1);
  gtk_widget_set_name(barra, "barra");
  // No offsets: the fill keeps the given colour at any level.
  gtk_level_bar_remove_offset_value(GTK_LEVEL_BAR(barra), GTK_LEVEL_BAR_OFFSET_LOW);
  gtk_level_bar_remove_offset_value(GTK_LEVEL_BAR(barra), GTK_LEVEL_BAR_OFFSET_HIGH);
  gtk_level_bar_remove_offset_value(GTK_LEVEL_BAR(barra), GTK_LEVEL_BAR_OFFSET_FULL);
  gtk_level_bar_set_value(GTK_LEVEL_BAR(barra), fracaoDesenhada(c.fracao, c.semMedida));
  estilizarFaixa(barra, "levelbar trough { min-height: 4px; padding: 0; border: none; border-radius: 2px;"
                        " background-color: alpha(currentColor, 0.16); }"
                        " levelbar block { min-height: 4px; border: none; border-radius: 2px; }"
                        " levelbar block.filled { background-color: " + corCss(c.cor) + "; }"
                        " levelbar block.empty { background-color: transparent; }");
  gtk_box_pack_start(GTK_BOX(caixa), barra, FALSE, FALSE, 0);

  if (c.reinicia) {
    GtkWidget* r = gtk_label_new((std::string(t("Reinicia")) + " " + *c.reinicia).c_str());
    gtk_widget_set_name(r, "reinicia");
    gtk_label_set_xalign(GTK_LABEL(r), 0);
    gtk_style_context_add_class(gtk_widget_get_style_context(r), "dim-label");
    gtk_box_pack_start(GTK_BOX(caixa), r, FALSE, FALSE, 0);
  }
  return caixa;
}

} // namespace zerezi
