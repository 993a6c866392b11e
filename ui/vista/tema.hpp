#pragma once
// The light and dark themes and the CSS made from them. Pure functions, so
// the colours and the text-scale rule can be checked without a display.
#include <cstdint>
#include <string>

namespace zerezi {

enum class ModoDoTema;

enum class Brilho { claro, escuro };

// Colours are 0xAARRGGBB.
struct Tema {
  Brilho brilho = Brilho::claro;
  std::uint32_t destaque = 0xFF2563EB;
  std::uint32_t primario = 0;      // filled buttons, selection
  std::uint32_t sobrePrimario = 0; // text on them
  std::uint32_t fundo = 0;         // page background
  std::uint32_t barra = 0;         // title bar
  std::uint32_t superficie = 0;    // text fields, dialogs, notices
  std::uint32_t texto = 0;
  std::uint32_t contorno = 0;      // faint card outline
  std::string familiaDaFonte;      // CSS font-family list
  int raioDoCampo = 14;
  int raioDoCartao = 14;
  int raioDoDialogo = 18;
  int raioDoAviso = 16;
  int raioDoBotao = 12;
  double opacidadeDoFoco = 0.16;
  double opacidadeDoHover = 0.06;
  int duracaoDaTrocaMs = 200;
};

Tema temaPara(Brilho brilho);

// A colour of the accent's hue and saturation at `tom` (0 black … 100 white).
std::uint32_t tomDe(std::uint32_t cor, int tom);

// `system` follows the desktop's preference.
Brilho brilhoDe(ModoDoTema modo, bool sistemaEscuro);

// The text scale in use: the system's, held between the setting and 1.3 times it.
double escalaEfetiva(double escalaDoSistema, double escalaDaAparencia);
// The factor on top of the toolkit's font, which already carries the system's scale.
double fatorDeFonte(double escalaDoSistema, double escalaDaAparencia);

// "#rrggbb" or "rgba(r,g,b,a)" for CSS.
std::string corCss(std::uint32_t argb);
std::string corCss(std::uint32_t argb, double opacidade);

// The whole application stylesheet for a theme and a font factor.
std::string cssDoTema(const Tema& tema, double fatorDeFonte);

} // namespace zerezi
