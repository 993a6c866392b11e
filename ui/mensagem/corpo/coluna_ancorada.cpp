#include "ui/mensagem/corpo/coluna_ancorada.hpp"

#include <gtk/gtk.h>

#include <algorithm>

namespace zerezi {

namespace {

// The widget's own window is its allocation and clips; the inner window,
// as tall as the column may grow, ends at the allocation's bottom and holds
// the child at its bottom.
struct ZereziColunaAncorada {
  GtkBin pai;
  GdkWindow* interna;
  int alturaInterna;
};

struct ZereziColunaAncoradaClass {
  GtkBinClass pai;
};

GType zerezi_coluna_ancorada_get_type();
G_DEFINE_TYPE(ZereziColunaAncorada, zerezi_coluna_ancorada, GTK_TYPE_BIN)

ZereziColunaAncorada* de(gpointer p) {
  return G_TYPE_CHECK_INSTANCE_CAST(p, zerezi_coluna_ancorada_get_type(), ZereziColunaAncorada);
}

void zerezi_coluna_ancorada_init(ZereziColunaAncorada* c) {
  gtk_widget_set_has_window(GTK_WIDGET(c), TRUE);
  c->interna = nullptr;
  c->alturaInterna = 0;
}

// Grows the inner window to twice what it must hold: each growth allocates
// the whole child again, and room raised above the blocks comes in steps of
// a tenth or so.
void crescerInterna(ZereziColunaAncorada* c, int altura) {
  if (c->alturaInterna >= altura) return;
  c->alturaInterna = 2 * altura;
}

void realizar(GtkWidget* w) {
  auto* c = de(w);
  gtk_widget_set_realized(w, TRUE);
  GtkAllocation a;
  gtk_widget_get_allocation(w, &a);
  GdkWindowAttr at{};
  at.window_type = GDK_WINDOW_CHILD;
  at.wclass = GDK_INPUT_OUTPUT;
  at.visual = gtk_widget_get_visual(w);
  at.event_mask = gtk_widget_get_events(w) | GDK_EXPOSURE_MASK;
  at.x = a.x;
  at.y = a.y;
  at.width = std::max(a.width, 1);
  at.height = std::max(a.height, 1);
  const gint campos = GDK_WA_X | GDK_WA_Y | GDK_WA_VISUAL;
  GdkWindow* janela = gdk_window_new(gtk_widget_get_parent_window(w), &at, campos);
  gtk_widget_set_window(w, janela);
  gtk_widget_register_window(w, janela);
  crescerInterna(c, at.height);
  at.x = 0;
  at.y = at.height - c->alturaInterna;
  at.height = c->alturaInterna;
  c->interna = gdk_window_new(janela, &at, campos);
  gtk_widget_register_window(w, c->interna);
  if (GtkWidget* filho = gtk_bin_get_child(GTK_BIN(w))) gtk_widget_set_parent_window(filho, c->interna);
  gdk_window_show(c->interna);
}

void desrealizar(GtkWidget* w) {
  auto* c = de(w);
  if (c->interna) {
    gtk_widget_unregister_window(w, c->interna);
    gdk_window_destroy(c->interna);
    c->interna = nullptr;
  }
  GTK_WIDGET_CLASS(zerezi_coluna_ancorada_parent_class)->unrealize(w);
}

void adicionar(GtkContainer* container, GtkWidget* filho) {
  auto* c = de(container);
  if (c->interna) gtk_widget_set_parent_window(filho, c->interna);
  GTK_CONTAINER_CLASS(zerezi_coluna_ancorada_parent_class)->add(container, filho);
}

void alocar(GtkWidget* w, GtkAllocation* a) {
  auto* c = de(w);
  gtk_widget_set_allocation(w, a);
  GtkWidget* filho = gtk_bin_get_child(GTK_BIN(w));
  const bool comFilho = filho && gtk_widget_get_visible(filho);
  int altura = 0, natural = 0;
  if (comFilho) gtk_widget_get_preferred_height_for_width(filho, a->width, &altura, &natural);
  altura = std::min(altura, a->height);
  crescerInterna(c, a->height);
  if (gtk_widget_get_realized(w)) {
    gdk_window_move_resize(gtk_widget_get_window(w), a->x, a->y, a->width, a->height);
    gdk_window_move_resize(c->interna, 0, a->height - c->alturaInterna, a->width, c->alturaInterna);
  }
  if (!comFilho) return;
  GtkAllocation f{0, c->alturaInterna - altura, a->width, altura};
  gtk_widget_size_allocate(filho, &f);
}

void zerezi_coluna_ancorada_class_init(ZereziColunaAncoradaClass* k) {
  auto* w = GTK_WIDGET_CLASS(k);
  w->realize = realizar;
  w->unrealize = desrealizar;
  w->size_allocate = alocar;
  GTK_CONTAINER_CLASS(k)->add = adicionar;
}

} // namespace

GtkWidget* ColunaAncorada(GtkWidget* filho) {
  GtkWidget* w = GTK_WIDGET(g_object_new(zerezi_coluna_ancorada_get_type(), nullptr));
  gtk_widget_set_name(w, "coluna-ancorada");
  gtk_container_add(GTK_CONTAINER(w), filho);
  return w;
}

} // namespace zerezi
