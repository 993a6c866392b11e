#include "ui/vista/tamanho_estavel.hpp"

#include <gtk/gtk.h>

namespace zerezi {

namespace {

struct ZereziTamanhoEstavel {
  GtkBin pai;
  bool temAplicado;
  GtkAllocation aplicado;
  GtkAllocation pendente;
  unsigned temporizador;
};

struct ZereziTamanhoEstavelClass {
  GtkBinClass pai;
};

GType zerezi_tamanho_estavel_get_type();
G_DEFINE_TYPE(ZereziTamanhoEstavel, zerezi_tamanho_estavel, GTK_TYPE_BIN)

ZereziTamanhoEstavel* de(gpointer p) {
  return G_TYPE_CHECK_INSTANCE_CAST(p, zerezi_tamanho_estavel_get_type(), ZereziTamanhoEstavel);
}

void zerezi_tamanho_estavel_init(ZereziTamanhoEstavel* t) {
  gtk_widget_set_has_window(GTK_WIDGET(t), FALSE);
  t->temAplicado = false;
  t->temporizador = 0;
}

void alocarFilho(ZereziTamanhoEstavel* t) {
  GtkWidget* filho = gtk_bin_get_child(GTK_BIN(t));
  if (!filho || !gtk_widget_get_visible(filho)) return;
  GtkAllocation a = t->aplicado;
  // Anchored at the top-left corner of the space actually given.
  a.x = t->pendente.x;
  a.y = t->pendente.y;
  int minimo = 0, natural = 0;
  gtk_widget_get_preferred_width(filho, &minimo, &natural);
  if (a.width < minimo) a.width = minimo;
  gtk_widget_get_preferred_height_for_width(filho, a.width, &minimo, &natural);
  if (a.height < minimo) a.height = minimo;
  gtk_widget_size_allocate(filho, &a);
}

void alocar(GtkWidget* w, GtkAllocation* a) {
  auto* t = de(w);
  gtk_widget_set_allocation(w, a);
  t->pendente = *a;
  if (!t->temAplicado) {
    t->aplicado = *a;
    t->temAplicado = true;
  } else if (a->width != t->aplicado.width || a->height != t->aplicado.height) {
    if (t->temporizador) g_source_remove(t->temporizador);
    t->temporizador = g_timeout_add(
        kEsperaDoTamanhoEstavelMs,
        +[](gpointer d) -> gboolean {
          auto* t = de(d);
          t->temporizador = 0;
          t->aplicado = t->pendente;
          gtk_widget_queue_resize(GTK_WIDGET(t));
          return G_SOURCE_REMOVE;
        },
        t);
  }
  alocarFilho(t);
}

gboolean desenhar(GtkWidget* w, cairo_t* cr) {
  // The child may be larger than the space given for a while: clip it.
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, gtk_widget_get_allocated_width(w), gtk_widget_get_allocated_height(w));
  cairo_clip(cr);
  const gboolean r = GTK_WIDGET_CLASS(zerezi_tamanho_estavel_parent_class)->draw(w, cr);
  cairo_restore(cr);
  return r;
}

void destruir(GtkWidget* w) {
  auto* t = de(w);
  if (t->temporizador) g_source_remove(t->temporizador);
  t->temporizador = 0;
  GTK_WIDGET_CLASS(zerezi_tamanho_estavel_parent_class)->destroy(w);
}

void zerezi_tamanho_estavel_class_init(ZereziTamanhoEstavelClass* c) {
  auto* w = GTK_WIDGET_CLASS(c);
  w->size_allocate = alocar;
  w->draw = desenhar;
  w->destroy = destruir;
}

} // namespace

GtkWidget* TamanhoEstavel(GtkWidget* filho) {
  GtkWidget* w = GTK_WIDGET(g_object_new(zerezi_tamanho_estavel_get_type(), nullptr));
  gtk_widget_set_name(w, "tamanho-estavel");
  gtk_container_add(GTK_CONTAINER(w), filho);
  return w;
}

} // namespace zerezi
