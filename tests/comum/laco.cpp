#include "tests/comum/laco.hpp"

#include <glib.h>

namespace teste {

bool esperarAte(const std::function<bool()>& pronto, std::chrono::milliseconds limite) {
  gint64 fim = g_get_monotonic_time() + limite.count() * 1000;
  // Wakes the loop every 10 ms, so the deadline is noticed on an idle loop.
  // Below the idle priority: on a loaded machine a default-priority timer is
  // due at every iteration and would starve the idle work being waited for.
  guint relogio = g_timeout_add_full(
      G_PRIORITY_LOW, 10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr, nullptr);
  bool ok = true;
  while (!pronto()) {
    if (g_get_monotonic_time() > fim) {
      ok = false;
      break;
    }
    g_main_context_iteration(nullptr, TRUE);
  }
  g_source_remove(relogio);
  return ok;
}

void girar(std::chrono::milliseconds duracao) {
  gint64 fim = g_get_monotonic_time() + duracao.count() * 1000;
  esperarAte([fim] { return g_get_monotonic_time() >= fim; }, duracao + std::chrono::milliseconds(100));
}

void esvaziar(std::chrono::milliseconds limite) {
  const gint64 fim = g_get_monotonic_time() + limite.count() * 1000;
  while (g_main_context_pending(nullptr) && g_get_monotonic_time() < fim) g_main_context_iteration(nullptr, FALSE);
}

} // namespace teste
