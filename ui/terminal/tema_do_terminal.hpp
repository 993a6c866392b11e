#pragma once
// The terminal's colours for the application's light and dark themes.
#include <array>
#include <cstdint>

#include "ui/vista/tema.hpp"

namespace zerezi {

// 0xAARRGGBB. The palette is the 16 ANSI colours: black, red, green,
// yellow, blue, magenta, cyan, white, then their bright forms.
struct TemaDoTerminal {
  std::uint32_t cursor, selecao, frente, fundo;
  std::array<std::uint32_t, 16> paleta;
  std::uint32_t fundoDaBusca, fundoDaBuscaAtual, frenteDaBusca;
};

const TemaDoTerminal& temaDoTerminal(Brilho brilho);

} // namespace zerezi
