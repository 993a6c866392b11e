#include "novidades/novidades.hpp"

namespace zerezi {
namespace {
bool& feitas() {
  static bool f = false;
  return f;
}
} // namespace

void NovidadesDoZerezi::definirBoasVindasFeitas(bool f) { feitas() = f; }
bool NovidadesDoZerezi::boasVindasFeitas() { return feitas(); }

// The news feed arrives with the discovery page; until the welcome is done
// there is nothing to show anyway.
base::Tarefa<void> NovidadesDoZerezi::conferirNaAbertura() { co_return; }

} // namespace zerezi
