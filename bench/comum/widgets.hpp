#pragma once
// What the GUI benchmarks share: the milliseconds since a moment, turning
// the main loop for a while or until a condition holds, and the first widget
// of a name under another.
#include <gtk/gtk.h>

#include <chrono>

namespace bancada {

inline double msDesde(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// Runs the main loop for `quanto`, without waiting when it has nothing to do.
inline void girar(std::chrono::milliseconds quanto) {
  const auto fim = std::chrono::steady_clock::now() + quanto;
  while (std::chrono::steady_clock::now() < fim) g_main_context_iteration(nullptr, FALSE);
}

// Runs the main loop until `cond` holds; false when `limite` passed first.
template <typename F> bool esperar(F cond, std::chrono::seconds limite = std::chrono::seconds(60)) {
  const auto fim = std::chrono::steady_clock::now() + limite;
  while (!cond()) {
    if (std::chrono::steady_clock::now() > fim) return false;
    g_main_context_iteration(nullptr, TRUE);
  }
  return true;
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
