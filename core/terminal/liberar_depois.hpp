#pragma once
// Frees an object from the main loop, outside the callback that let it go.
#include <glib.h>

#include <memory>

namespace zerezi {

template <typename T>
void liberarNoLacoDepois(std::unique_ptr<T> p) {
  if (!p) return;
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](void* d) -> int {
        delete static_cast<T*>(d);
        return G_SOURCE_REMOVE;
      },
      p.release(), nullptr);
}

} // namespace zerezi
