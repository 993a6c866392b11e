#include "app/desktop/vigia_de_travamento.hpp"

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

void VigiaDeTravamento::marcar(std::string_view passo) {
  passo_.assign(passo);
  marcadoEm_ = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

} // namespace zerezi
