#include "equipe/telas/janela_modal_da_equipe.hpp"

#include <gtk/gtk.h>

#include <utility>

namespace zerezi {

GtkWidget* janelaModalDaEquipe(GtkWidget* contexto, const std::string& nome, std::function<void()> aoFechar) {
  GtkWidget* topo = contexto ? gtk_widget_get_toplevel(contexto) : nullptr;
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(janela, nome.c_str());
  if (topo && GTK_IS_WINDOW(topo)) gtk_window_set_transient_for(GTK_WINDOW(janela), GTK_WINDOW(topo));
  gtk_window_set_modal(GTK_WINDOW(janela), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(janela), TRUE);
  gtk_window_set_type_hint(GTK_WINDOW(janela), GDK_WINDOW_TYPE_HINT_DIALOG);
  g_signal_connect(janela, "key-press-event", G_CALLBACK(+[](GtkWidget* w, GdkEventKey* e, gpointer) -> gboolean {
                     if (e->keyval != GDK_KEY_Escape) return FALSE;
                     gtk_widget_destroy(w);
                     return TRUE;
                   }),
                   nullptr);
  auto* fim = new std::function<void()>(std::move(aoFechar));
  g_signal_connect_data(janela, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                          if (auto& f = *static_cast<std::function<void()>*>(d)) f();
                        }),
                        fim, +[](gpointer d, GClosure*) { delete static_cast<std::function<void()>*>(d); },
                        GConnectFlags(0));
  return janela;
}

} // namespace zerezi
