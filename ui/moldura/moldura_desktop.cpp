#include "ui/moldura/moldura_desktop.hpp"

#include <gtk/gtk.h>

namespace zerezi {

namespace {

struct Moldura {
  AcoesDaMoldura acoes;
  GtkWidget* barra = nullptr;
};

gboolean aoTeclar(GtkWidget* w, GdkEventKey* e, gpointer d) {
  auto* m = static_cast<Moldura*>(d);
  const GdkModifierType mods = static_cast<GdkModifierType>(e->state & gtk_accelerator_get_default_mod_mask());
  const guint tecla = gdk_keyval_to_lower(e->keyval);
  auto rodar = [](const std::function<void()>& f) {
    if (f) f();
    return TRUE;
  };
  if (mods == 0 && e->keyval == GDK_KEY_F11) {
    alternarTelaCheia(w);
    return TRUE;
  }
  if (mods != GDK_CONTROL_MASK) return FALSE;
  if (tecla == GDK_KEY_n) return rodar(m->acoes.novoChat);
  if (tecla == GDK_KEY_comma) return rodar(m->acoes.ajustes);
  if (tecla == GDK_KEY_b) {
    ComandosDaBarraDesktop::instance().alternarLateral();
    return TRUE;
  }
  return FALSE;
}

} // namespace

GtkWidget* MolduraDesktopZerezi(GtkWidget* conteudo, AcoesDaMoldura acoes) {
  auto* m = new Moldura{std::move(acoes)};
  GtkWidget* moldura = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(moldura, "moldura_desktop");
  g_object_set_data_full(G_OBJECT(moldura), "zerezi-moldura", m, [](gpointer p) { delete static_cast<Moldura*>(p); });
  m->barra = ZereziTitleBar(m->acoes);
  gtk_box_pack_start(GTK_BOX(moldura), m->barra, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(moldura), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(moldura), conteudo, TRUE, TRUE, 0);
  // Key presses bubble from the focused widget up through the frame.
  g_signal_connect(moldura, "key-press-event", G_CALLBACK(aoTeclar), m);
  gtk_widget_show_all(moldura);
  return moldura;
}

GtkWidget* barraDaMoldura(GtkWidget* moldura) {
  auto* m = moldura ? static_cast<Moldura*>(g_object_get_data(G_OBJECT(moldura), "zerezi-moldura")) : nullptr;
  return m ? m->barra : nullptr;
}

GtkWidget* AreaSeguraDoTablet(GtkWidget* pagina) {
  GtkWidget* area = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(area, "area_segura");
  gtk_box_pack_start(GTK_BOX(area), pagina, TRUE, TRUE, 0);
  gtk_widget_show(area);
  return area;
}

} // namespace zerezi
