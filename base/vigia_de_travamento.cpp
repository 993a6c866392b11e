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
  // A late tick is what a stall looks like from here.
  ultimoTiqueMs_ = g_get_monotonic_time() / 1000;
  fonte_ = g_timeout_add(static_cast<guint>(kTique.count()),
                         [](gpointer d) -> gboolean {
                           static_cast<VigiaDeTravamento*>(d)->tique(g_get_monotonic_time() / 1000);
                           return G_SOURCE_CONTINUE;
                         },
                         this);
}

void VigiaDeTravamento::tique(std::int64_t agoraMs) {
  ++tiques_;
  const std::int64_t longe = agoraMs - ultimoTiqueMs_ - kTique.count();
  ultimoTiqueMs_ = agoraMs;
  if (longe > kTravamento.count() && aoTravar) aoTravar(std::chrono::milliseconds(longe));
}

void VigiaDeTravamento::marcar(std::string_view passo) noexcept {
  try {
    passo_.assign(passo);
  } catch (...) {
  }
  marcadoEmMs_ = g_get_monotonic_time() / 1000;
}

} // namespace zerezi
