#include "base/vigia_de_travamento.hpp"

#include <glib.h>

#include <nlohmann/json.hpp>

namespace zerezi {

VigiaDeTravamento& VigiaDeTravamento::instance() {
  static VigiaDeTravamento v;
  return v;
}

VigiaDeTravamento::~VigiaDeTravamento() {
  if (fonte_) g_source_remove(fonte_);
}

void VigiaDeTravamento::iniciar() {
  if (fonte_) return;
  // The tick only counts until stall reports exist; a late tick is what a
  // stall looks like from here.
  fonte_ = g_timeout_add(static_cast<guint>(kTique.count()),
                         [](gpointer d) -> gboolean {
                           ++static_cast<VigiaDeTravamento*>(d)->tiques_;
                           return G_SOURCE_CONTINUE;
                         },
                         this);
}

void VigiaDeTravamento::marcar(std::string_view passo) noexcept {
  try {
    passo_.assign(passo);
  } catch (...) {
  }
  marcadoEmMs_ = g_get_monotonic_time() / 1000;
}

} // namespace zerezi
