#include "novidades/tela.hpp"

namespace zerezi::tela {

bool ehLargo(double largura) { return largura >= kLarguraLarga; }

int colunas(double largura) {
  if (largura >= kLarguraDeTresColunas) return 3;
  return ehLargo(largura) ? 2 : 1;
}

} // namespace zerezi::tela
