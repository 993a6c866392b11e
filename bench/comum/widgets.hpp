#pragma once
// What the GUI benchmarks share: the milliseconds since a moment, and the
// first widget of a name under another.
#include <gtk/gtk.h>

#include <chrono>

namespace bancada {

inline double msDesde(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

inline GtkWidget* achar(GtkWidget* w, const char* nome) {
  if (g_strcmp0(gtk_widget_get_name(w), nome) == 0) return w;
  if (!GTK_IS_CONTAINER(w)) return nullptr;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(w));
  GtkWidget* r = nullptr;
  for (GList* l = filhos; l && !r; l = l->next) r = achar(GTK_WIDGET(l->data), nome);
  g_list_free(filhos);
  return r;
}

} // namespace bancada
