#include "core/ferramentas/ferramentas.hpp"

#include <nlohmann/json.hpp>

namespace zerezi {

Ferramentas& Ferramentas::instance() {
  static Ferramentas f;
  return f;
}

} // namespace zerezi
