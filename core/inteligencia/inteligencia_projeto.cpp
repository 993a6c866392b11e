#include "core/inteligencia/inteligencia_projeto.hpp"

namespace zerezi {

InteligenciaProjeto& InteligenciaProjeto::instance() {
  static InteligenciaProjeto i;
  return i;
}

} // namespace zerezi
