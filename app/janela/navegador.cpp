#include "app/janela/navegador.hpp"

namespace zerezi {

namespace {
Navegador*& atual() {
  static Navegador* n = nullptr;
  return n;
}
} // namespace

Navegador* Navegador::raiz() { return atual(); }
void Navegador::definirRaiz(Navegador* navegador) { atual() = navegador; }

} // namespace zerezi
