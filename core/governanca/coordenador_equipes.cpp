#include "core/governanca/coordenador_equipes.hpp"

namespace zerezi {

CoordenadorEquipes& CoordenadorEquipes::instance() {
  static CoordenadorEquipes c;
  return c;
}

// No team plans are stored yet: they arrive with the team planner.
base::Tarefa<void> CoordenadorEquipes::carregar() { co_return; }
base::Tarefa<void> CoordenadorEquipes::aguardarPendencias() { co_return; }
void CoordenadorEquipes::sincronizarTarefa(const Tarefa&) {}

} // namespace zerezi
