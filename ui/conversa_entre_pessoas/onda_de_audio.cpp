#include "ui/conversa_entre_pessoas/onda_de_audio.hpp"

#include <gtk/gtk.h>

#include <algorithm>

#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

// The primary colour when the theme names none.
constexpr GdkRGBA kPrimaria = {0x35 / 255.0, 0x84 / 255.0, 0xE4 / 255.0, 1};

int alturaDaBarra(int i) { return (7 * i) % 19 + 4; }

bool barraTocada(int i, double fracao) { return double(i) / barrasDaOnda <= fracao; }

GtkWidget* OndaDeAudio(double fracao) {
  GtkWidget* a = gtk_drawing_area_new();
  gtk_widget_set_name(a, "onda-de-audio");
  gtk_widget_set_size_request(a, 120, 24);
  gtk_widget_set_hexpand(a, TRUE);
  definirFracaoDaOnda(a, fracao);
  g_signal_connect(a, "draw", G_CALLBACK(+[](GtkWidget* w, cairo_t* cr, gpointer) -> gboolean {
                     const double f =
                         double(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), "fracao-da-onda"))) / 10000.0;
                     const int largura = gtk_widget_get_allocated_width(w);
                     const int altura = gtk_widget_get_allocated_height(w);
                     GdkRGBA texto;
                     GdkRGBA primaria = kPrimaria;
                     GtkStyleContext* estilo = gtk_widget_get_style_context(w);
                     gtk_style_context_get_color(estilo, GTK_STATE_FLAG_NORMAL, &texto);
                     gtk_style_context_lookup_color(estilo, "theme_selected_bg_color", &primaria);
                     const double passo = double(largura) / barrasDaOnda;
                     for (int i = 0; i < barrasDaOnda; ++i) {
                       const double h = std::min(alturaDaBarra(i), altura);
                       if (barraTocada(i, f))
                         cairo_set_source_rgb(cr, primaria.red, primaria.green, primaria.blue);
                       else
                         cairo_set_source_rgba(cr, texto.red, texto.green, texto.blue, 0.28);
                       gtk::retanguloArredondado(cr, i * passo + (passo - 2) / 2, (altura - h) / 2, 2, h, 1);
                       cairo_fill(cr);
                     }
                     return TRUE;
                   }),
                   nullptr);
  return a;
}

void definirFracaoDaOnda(GtkWidget* onda, double fracao) {
  const int valor = int(std::clamp(fracao, 0.0, 1.0) * 10000.0 + 0.5);
  if (GPOINTER_TO_INT(g_object_get_data(G_OBJECT(onda), "fracao-da-onda")) == valor &&
      g_object_get_data(G_OBJECT(onda), "fracao-definida"))
    return;
  g_object_set_data(G_OBJECT(onda), "fracao-da-onda", GINT_TO_POINTER(valor));
  g_object_set_data(G_OBJECT(onda), "fracao-definida", GINT_TO_POINTER(1));
  gtk_widget_queue_draw(onda);
}

} // namespace zerezi
