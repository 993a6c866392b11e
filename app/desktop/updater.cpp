#include "app/desktop/updater.hpp"

#include <algorithm>

namespace zerezi {

Updater& Updater::instance() {
  static Updater* u = new Updater();
  return *u;
}

std::function<void()> Updater::ouvir(std::function<void()> ouvinte) {
  const int id = ++proximoOuvinte_;
  ouvintes_.emplace_back(id, std::move(ouvinte));
  return [this, id] { std::erase_if(ouvintes_, [id](const auto& o) { return o.first == id; }); };
}

void Updater::notificar() {
  // A listener may remove itself or another while being told.
  const auto copia = ouvintes_;
  for (const auto& [id, ouvinte] : copia)
    if (std::any_of(ouvintes_.begin(), ouvintes_.end(), [id](const auto& o) { return o.first == id; })) ouvinte();
}

} // namespace zerezi
