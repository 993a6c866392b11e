#include "ui/pecas/miolo.hpp"

#include <gtk/gtk.h>

#include <algorithm>

namespace zerezi {

namespace {

struct ZereziMiolo {
  GtkBin pai;
  int larguraMaxima;
};

struct ZereziMioloClass {
  GtkBinClass pai;
};

G_DEFINE_TYPE(ZereziMiolo, zerezi_miolo, GTK_TYPE_BIN)

void larguraPreferida(GtkWidget* w, gint* minima, gint* natural) {
  *minima = *natural = 0;
  GtkWidget* filho = gtk_bin_get_child(GTK_BIN(w));
  if (!filho || !gtk_widget_get_visible(filho)) return;
  gtk_widget_get_preferred_width(filho, minima, natural);
  const int maxima = reinterpret_cast<ZereziMiolo*>(w)->larguraMaxima;
  *natural = std::max(*minima, std::min(*natural, maxima));
}

void alturaPreferidaParaLargura(GtkWidget* w, gint largura, gint* minima, gint* natural) {
  *minima = *natural = 0;
  GtkWidget* filho = gtk_bin_get_child(GTK_BIN(w));
  if (!filho || !gtk_widget_get_visible(filho)) return;
  const int maxima = reinterpret_cast<ZereziMiolo*>(w)->larguraMaxima;
  gtk_widget_get_preferred_height_for_width(filho, std::min(largura, maxima), minima, natural);
}

void alturaPreferida(GtkWidget* w, gint* minima, gint* natural) {
  gint m = 0, n = 0;
  larguraPreferida(w, &m, &n);
  alturaPreferidaParaLargura(w, n, minima, natural);
}

void alocar(GtkWidget* w, GtkAllocation* a) {
  gtk_widget_set_allocation(w, a);
  GtkWidget* filho = gtk_bin_get_child(GTK_BIN(w));
  if (!filho || !gtk_widget_get_visible(filho)) return;
  gint minima = 0, natural = 0;
  gtk_widget_get_preferred_width(filho, &minima, &natural);
  const int maxima = reinterpret_cast<ZereziMiolo*>(w)->larguraMaxima;
  GtkAllocation c = *a;
  c.width = std::max(minima, std::min(a->width, maxima));
  c.x = a->x + std::max(0, (a->width - c.width) / 2);
  gtk_widget_size_allocate(filho, &c);
}

void zerezi_miolo_class_init(ZereziMioloClass* k) {
  auto* w = GTK_WIDGET_CLASS(k);
  w->get_preferred_width = larguraPreferida;
  w->get_preferred_height = alturaPreferida;
  w->get_preferred_height_for_width = alturaPreferidaParaLargura;
  w->size_allocate = alocar;
}

void zerezi_miolo_init(ZereziMiolo* m) {
  gtk_widget_set_has_window(GTK_WIDGET(m), FALSE);
  m->larguraMaxima = G_MAXINT;
}

} // namespace

GtkWidget* Miolo(GtkWidget* filho, int larguraMaxima) {
  auto* m = static_cast<ZereziMiolo*>(g_object_new(zerezi_miolo_get_type(), nullptr));
  m->larguraMaxima = larguraMaxima;
  gtk_container_add(GTK_CONTAINER(m), filho);
  return GTK_WIDGET(m);
}

} // namespace zerezi

namespace zerezi {

GtkWidget* MioloDaConversa(GtkWidget* coluna, const std::string& modo) {
  gtk_widget_set_hexpand(coluna, TRUE);
  if (modo == "full") {
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_name(caixa, "conversa-largura-total");
    gtk_widget_set_margin_start(coluna, 12);
    gtk_widget_set_margin_end(coluna, 22);
    gtk_box_pack_start(GTK_BOX(caixa), coluna, TRUE, TRUE, 0);
    return caixa;
  }
  GtkWidget* m = Miolo(coluna, kLarguraDaConversaEmCaixa);
  gtk_widget_set_name(m, "conversa-em-caixa");
  return m;
}

} // namespace zerezi
