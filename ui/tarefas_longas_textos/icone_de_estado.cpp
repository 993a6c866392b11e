#include "ui/tarefas_longas_textos/tarefas_longas_textos.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "textos/idioma.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {
namespace {

struct IconeDeEstado {
  VisualDaMissao visual;
  bool gira = false;
  int tamanho = 17;
};

gboolean desenhar(GtkWidget* w, cairo_t* cr, gpointer dado) {
  const auto& icone = *static_cast<IconeDeEstado*>(dado);
  GdkRGBA cor{};
  gdk_rgba_parse(&cor, icone.visual.cor.c_str());
  const int escala = gtk_widget_get_scale_factor(w);
  GtkIconInfo* info = gtk_icon_theme_lookup_icon_for_scale(gtk_icon_theme_get_default(), icone.visual.icone.c_str(),
                                                           icone.tamanho, escala, GTK_ICON_LOOKUP_FORCE_SIZE);
  if (!info) return FALSE;
  GdkPixbuf* imagem = gtk_icon_info_load_symbolic(info, &cor, nullptr, nullptr, nullptr, nullptr, nullptr);
  g_object_unref(info);
  if (!imagem) return FALSE;
  const double lado = icone.tamanho;
  cairo_save(cr);
  cairo_translate(cr, gtk_widget_get_allocated_width(w) / 2.0, gtk_widget_get_allocated_height(w) / 2.0);
  // The running state steps a quarter turn each second, read at every paint,
  // so it moves whenever the screen redraws without a timer of its own.
  if (icone.gira) cairo_rotate(cr, G_PI / 2 * static_cast<double>((g_get_real_time() / 1'000'000) % 4));
  cairo_scale(cr, 1.0 / escala, 1.0 / escala);
  gdk_cairo_set_source_pixbuf(cr, imagem, -lado * escala / 2, -lado * escala / 2);
  cairo_paint(cr);
  cairo_restore(cr);
  g_object_unref(imagem);
  return FALSE;
}

} // namespace

GtkWidget* iconeDeEstadoDaMissao(const MissaoLonga& m, int tamanho) {
  auto* icone =
      new IconeDeEstado{visualDaMissao(m.estado, gtk::temaEscuro()), m.estado == EstadoMissaoLonga::ativa, tamanho};
  GtkWidget* area = gtk_drawing_area_new();
  gtk_widget_set_name(area, "missao-estado-icone");
  gtk_widget_set_size_request(area, tamanho, tamanho);
  gtk_widget_set_valign(area, GTK_ALIGN_CENTER);
  atk_object_set_name(gtk_widget_get_accessible(area), t(icone->visual.rotulo));
  atk_object_set_role(gtk_widget_get_accessible(area), ATK_ROLE_IMAGE);
  g_signal_connect_data(
      area, "draw", G_CALLBACK(desenhar), icone, [](gpointer d, GClosure*) { delete static_cast<IconeDeEstado*>(d); },
      GConnectFlags(0));
  return area;
}

} // namespace zerezi
