#include "app/estado/familias/eventos_relogio.hpp"

#include <glib.h>

namespace zerezi {

namespace {

struct Pendente {
  std::function<void()> fn;
  guint fonte = 0;
};

} // namespace

RelogioDaConta::Instante RelogioDaConta::agora() const { return std::chrono::system_clock::now(); }

Agendado RelogioDaConta::agendar(std::chrono::milliseconds espera, std::function<void()> fn) {
  auto p = std::make_shared<Pendente>();
  p->fn = std::move(fn);
  const auto ms = espera.count() < 0 ? 0u : static_cast<guint>(espera.count());
  p->fonte = g_timeout_add_full(
      G_PRIORITY_DEFAULT, ms,
      +[](gpointer d) -> gboolean {
        auto& p = *static_cast<std::shared_ptr<Pendente>*>(d);
        // Marked as fired first: the callback may cancel its own handle.
        p->fonte = 0;
        auto fn = std::move(p->fn);
        if (fn) fn();
        return G_SOURCE_REMOVE;
      },
      new std::shared_ptr<Pendente>(p), +[](gpointer d) { delete static_cast<std::shared_ptr<Pendente>*>(d); });
  return Agendado([w = std::weak_ptr<Pendente>(p)] {
    auto p = w.lock();
    if (!p || !p->fonte) return;
    g_source_remove(std::exchange(p->fonte, 0));
  });
}

} // namespace zerezi
