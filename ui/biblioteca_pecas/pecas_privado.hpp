#pragma once
// What the library's cover and item pieces share among themselves.
#include <string>

#include "ui/biblioteca_pecas/exibicao_biblioteca.hpp"

namespace zerezi::biblioteca_ui::detalhe {

// The library pieces' style sheet, installed on the screen once.
void instalarEstilos();
// A colour for a style sheet: a theme colour by name, else rgba().
std::string cssDaCor(const CorDaPeca& cor, double opacidade = 1);
// The corner radius a cover clips its picture to (the tile's, the row's).
void raioDaCapa(GtkWidget* capa, double raio);
// Pixels a cover is decoded at, per logical pixel of its box.
inline constexpr int kDensidade = 2;

} // namespace zerezi::biblioteca_ui::detalhe
