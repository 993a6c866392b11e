#include "equipe/telas/avisos_da_equipe.hpp"

#include "equipe/caixa_da_equipe.hpp"

namespace zerezi::avisos_da_equipe {

// Placeholder until the notices land.
namespace {
bool& estado() {
  static bool ligada = false;
  return ligada;
}
} // namespace

void ligarCaixaDaEquipe(Navegador*) {
  estado() = true;
  CaixaDaEquipe::instance().ligar();
}
bool ligada() { return estado(); }

} // namespace zerezi::avisos_da_equipe
