#include "dazudirs/dazudirs_estado.hpp"

namespace zerezi {

DazudirsEstado& DazudirsEstado::instance() {
  static DazudirsEstado d;
  return d;
}

void DazudirsEstado::ligar() {
  if (ligado_) return;
  ligado_ = true;
  notifyListeners();
}

} // namespace zerezi
