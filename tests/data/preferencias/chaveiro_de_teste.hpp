#pragma once
// A gnome-keyring of the test program's own, on a private session bus, so
// secrets go to a real keyring and programs running side by side never
// share one.
#include <string>

namespace teste {

class ChaveiroDeTeste {
public:
  // Starts the bus and the keyring; `motivoParaPular()` says why when it could
  // not.
  static void iniciar();
  static void parar();
  static const std::string& motivoParaPular();
};

} // namespace teste
