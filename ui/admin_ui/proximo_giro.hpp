#pragma once
// Widgets are not destroyed inside their own signal: a page asks for its
// redraw on the loop's next turn instead, once however often it is asked,
// and a closed page is not redrawn.
#include <glib.h>

#include <memory>

namespace zerezi {

// `P` keeps the waiting source in `guint espera` (0 when none) and says it
// is closed in `bool fechada`; `Fazer(p)` is the redraw.
template <auto Fazer, typename P>
void agendarNoProximoGiro(const std::shared_ptr<P>& p, gint prioridade) {
  if (p->espera || p->fechada) return;
  p->espera = g_idle_add_full(
      prioridade,
      +[](gpointer d) -> gboolean {
        if (auto p = static_cast<std::weak_ptr<P>*>(d)->lock()) {
          p->espera = 0;
          Fazer(p);
        }
        return G_SOURCE_REMOVE;
      },
      new std::weak_ptr<P>(p), [](gpointer d) { delete static_cast<std::weak_ptr<P>*>(d); });
}

} // namespace zerezi
