#include "ui/moldura/lateral/ganchos_da_lateral.hpp"

namespace zerezi {

GanchosDaLateral& GanchosDaLateral::instance() {
  static GanchosDaLateral ganchos;
  return ganchos;
}

} // namespace zerezi
