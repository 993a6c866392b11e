#include "motor/valor.hpp"

namespace motor {

const Valor* Valor::em(const std::string& chave) const {
  if (!eMapa()) return nullptr;
  const auto& m = mapa();
  auto it = m.find(chave);
  return it == m.end() ? nullptr : &it->second;
}

} // namespace motor
