#include "vexo/captura.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/vista/zez_captura.hpp"

namespace zerezi {

namespace captura_do_relato {

// Every boundary alive, oldest first; a destroyed one leaves the list.
std::vector<GtkWidget*>& limites() {
  static std::vector<GtkWidget*> l;
  return l;
}

GtkWidget* limiteDaJanela(GtkWidget* janela) {
  auto& l = captura_do_relato::limites();
  for (auto it = l.rbegin(); it != l.rend(); ++it)
    if (gtk_widget_get_toplevel(*it) == janela) return *it;
  return nullptr;
}

GtkWidget* limiteAtivo() {
  GList* janelas = gtk_window_list_toplevels();
  GtkWidget* achado = nullptr;
  for (GList* j = janelas; j && !achado; j = j->next)
    if (gtk_window_is_active(GTK_WINDOW(j->data))) achado = captura_do_relato::limiteDaJanela(GTK_WIDGET(j->data));
  g_list_free(janelas);
  if (achado) return achado;
  return captura_do_relato::limites().empty() ? nullptr : captura_do_relato::limites().back();
}

} // namespace captura_do_relato

GtkWidget* VexoCaptura::envolver(GtkWidget* conteudo) {
  GtkWidget* caixa = ZezCaptura(conteudo);
  g_object_set_data(G_OBJECT(caixa), limite, GINT_TO_POINTER(1));
  captura_do_relato::limites().push_back(caixa);
  g_signal_connect(caixa, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     auto& l = captura_do_relato::limites();
                     l.erase(std::remove(l.begin(), l.end(), w), l.end());
                   }),
                   nullptr);
  return caixa;
}

ImagemDaCaptura VexoCaptura::capturar(GtkWidget* dentroDe) {
  GtkWidget* limite = nullptr;
  if (dentroDe) {
    GtkWidget* janela = gtk_widget_get_toplevel(dentroDe);
    if (gtk_widget_is_toplevel(janela)) limite = captura_do_relato::limiteDaJanela(janela);
  }
  if (!limite) limite = captura_do_relato::limiteAtivo();
  return capturarLimite(limite);
}

ImagemDaCaptura VexoCaptura::capturarLimite(GtkWidget* limite) {
  if (!limite || !gtk_widget_get_mapped(limite)) return {};
  // A click that opens the panel can leave a resize pending; drawing before
  // it is laid out would draw stale sizes.
  if (GtkWidget* janela = gtk_widget_get_toplevel(limite); GTK_IS_CONTAINER(janela))
    gtk_container_check_resize(GTK_CONTAINER(janela));
  const int largura = gtk_widget_get_allocated_width(limite);
  const int altura = gtk_widget_get_allocated_height(limite);
  const int lado = std::max(largura, altura);
  if (largura <= 0 || altura <= 0 || lado <= 0) return {};
  const double razao = std::clamp(double(ladoMaximo) / lado, 0.01, 1.0);
  const int w = std::max(1, int(std::lround(largura * razao)));
  const int h = std::max(1, int(std::lround(altura * razao)));

  cairo_surface_t* sup = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  if (cairo_surface_status(sup) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(sup);
    return {};
  }
  cairo_t* cr = cairo_create(sup);
  // The boundary draws no background of its own: the window's is under it.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_scale(cr, razao, razao);
  if (GtkWidget* janela = gtk_widget_get_toplevel(limite); janela && janela != limite)
    gtk_render_background(gtk_widget_get_style_context(janela), cr, 0, 0, largura, altura);
  gtk_widget_draw(limite, cr);
  cairo_destroy(cr);
  cairo_surface_flush(sup);
  return ImagemDaCaptura(sup, cairo_surface_destroy);
}

} // namespace zerezi
