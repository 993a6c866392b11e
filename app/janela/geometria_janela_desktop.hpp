#pragma once
// Keeping a restored window on a visible display.
#include <vector>

#include "app/janela/gerenciador_de_janelas.hpp"

namespace zerezi {

// A rectangle no larger than the chosen area, inside the visible area that
// overlaps `desejado` most (the one chosen for `reserva` when none does).
// Throws std::invalid_argument for an invalid rectangle or no usable area.
Retangulo limitarJanelaRestaurada(const Retangulo& desejado, const std::vector<Retangulo>& areas,
                                  const Retangulo& reserva);

} // namespace zerezi
