#pragma once
// The width classes most pages share, from the window's logical width.
namespace zerezi::tela {

inline constexpr double kLarguraLarga = 900;
inline constexpr double kLarguraDeTresColunas = 1500;

// A wide window: at least 900.
bool ehLargo(double larguraDaJanela);
// 3 from 1500, 2 from 900, else 1.
int colunas(double larguraDaJanela);

} // namespace zerezi::tela
