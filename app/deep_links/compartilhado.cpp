#include "app/deep_links/compartilhado.hpp"

#include <utility>

namespace zerezi {

Compartilhado& Compartilhado::instance() {
  static Compartilhado c;
  return c;
}

void Compartilhado::aoChegar(Receptor receptor) {
  receptor_ = std::move(receptor);
  if (!receptor_ || partes.empty()) return;
  // Emptied before the call, so a receiver that shares again is not handed the same parts twice.
  auto t = std::exchange(texto, {});
  auto p = std::exchange(partes, {});
  receptor_(std::move(t), std::move(p));
}

} // namespace zerezi
