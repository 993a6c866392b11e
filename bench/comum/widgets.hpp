#pragma once
// What the GUI benchmarks share: the milliseconds since a moment, turning
// the main loop for a while, until a condition holds or until a widget has
// drawn, and the first widget of a name under another.
#include <gtk/gtk.h>

#include <chrono>
#include <optional>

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

// Runs the main loop until the widget `procurar` finds has drawn once: the
// milliseconds from `inicio` to that first draw, or none when `limite` passed.
template <typename F>
std::optional<double> esperarDesenho(F procurar, std::chrono::steady_clock::time_point inicio,
                                     std::chrono::seconds limite = std::chrono::seconds(60)) {
  struct Marca {
    std::chrono::steady_clock::time_point inicio;
    std::optional<double> quando;
  } marca{inicio, std::nullopt};
  auto aoDesenhar = +[](GtkWidget*, cairo_t*, gpointer d) -> gboolean {
    auto* m = static_cast<Marca*>(d);
    if (!m->quando) m->quando = msDesde(m->inicio);
    return FALSE;
  };
  GtkWidget* item = nullptr;
  gulong id = 0;
  esperar(
      [&] {
        if (!item && (item = procurar())) {
          id = g_signal_connect(item, "draw", G_CALLBACK(aoDesenhar), &marca);
          gtk_widget_queue_draw(item);
        }
        return marca.quando.has_value();
      },
      limite);
  if (item && id) g_signal_handler_disconnect(item, id);
  return marca.quando;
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
