#pragma once
// The news feed's check at the first opening.
#include "base/tarefa.hpp"

namespace zerezi {

class NovidadesDoZerezi {
public:
  // Set by the entry point after the boot: the person finished or skipped
  // the welcome.
  static void definirBoasVindasFeitas(bool feitas);
  static bool boasVindasFeitas();
  // Shows the news of this version once the welcome is done.
  static base::Tarefa<void> conferirNaAbertura();
};

} // namespace zerezi
