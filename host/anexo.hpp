#pragma once
// Native state attached to a GTK object and released with it.
#include <gtk/gtk.h>

#include <memory>

namespace host {

// Keeps `estado` on `dono` under `chave`. A widget releases it when destroyed;
// any other object when finalised.
template <typename T>
T* anexar(GObject* dono, const char* chave, std::unique_ptr<T> estado) {
  T* p = estado.release();
  g_object_set_data_full(dono, chave, p, [](gpointer d) { delete static_cast<T*>(d); });
  if (GTK_IS_WIDGET(dono)) {
    g_signal_connect_data(
        dono, "destroy",
        G_CALLBACK(+[](GtkWidget* w, gpointer chaveDoDado) {
          g_object_set_data(G_OBJECT(w), static_cast<const char*>(chaveDoDado), nullptr);
        }),
        const_cast<char*>(chave), nullptr, G_CONNECT_DEFAULT);
  }
  return p;
}

} // namespace host
