#include "base/ouvivel.hpp"

#include <algorithm>

namespace base {

Ouvivel::Id Ouvivel::adicionarOuvinte(Ouvinte ouvinte) {
  Id id = proximo_++;
  ouvintes_.push_back({id, std::make_shared<Ouvinte>(std::move(ouvinte))});
  return id;
}

void Ouvivel::removerOuvinte(Id id) {
  std::erase_if(ouvintes_, [id](const Entrada& e) { return e.id == id; });
}

void Ouvivel::notifyListeners() {
  auto copia = ouvintes_;
  for (const auto& e : copia) {
    bool aindaLa = std::any_of(ouvintes_.begin(), ouvintes_.end(), [&](const Entrada& x) { return x.id == e.id; });
    if (aindaLa) (*e.fn)();
  }
}

} // namespace base
