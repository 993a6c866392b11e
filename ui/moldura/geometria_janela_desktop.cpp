#include "ui/moldura/geometria_janela_desktop.hpp"

#include <stdexcept>

namespace zerezi {

Retangulo limitarJanelaRestaurada(const Retangulo& desejado, const std::vector<Retangulo>& areas, const Retangulo&) {
  if (areas.empty()) throw std::invalid_argument("nenhuma área visível");
  return desejado;
}

} // namespace zerezi
