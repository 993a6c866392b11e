#pragma once
// Where floating content goes: pure rules, in the coordinates of the window
// the content opens over, so they can be checked without a display.
#include <optional>
#include <vector>

namespace zerezi::largura {

struct Ponto {
  double x = 0;
  double y = 0;
  bool operator==(const Ponto&) const = default;
};

struct Retangulo {
  double x = 0;
  double y = 0;
  double largura = 0;
  double altura = 0;
};

// The gap between a dropdown and its anchor, and the least room it accepts
// before it is pinned under the top limit.
inline constexpr double kFolgaDaAncora = 6;
inline constexpr double kAlturaMinimaDoDropdown = 96;

struct PedidoDoDropdown {
  std::optional<Retangulo> ancora; // none: the anchor is not laid out
  double larguraDaArea = 0;        // the window's content, W
  double alturaDaArea = 0;         // H
  double margemSeguraTopo = 0;
  double margemSeguraBaixo = 0;
  double margemDaVistaBaixo = 0; // an on-screen keyboard, say
  double alturaMax = 480;
  double largura = 400;
};

enum class LadoDoDropdown { abaixo, acima };

struct PosicaoDoDropdown {
  LadoDoDropdown lado = LadoDoDropdown::abaixo;
  bool fixado = false; // too little room on either side: pinned under the top limit
  double esquerda = 0;
  double largura = 0;
  double alturaMax = 0;
  // Below or pinned: the top edge. Above: the bottom edge; the content,
  // possibly shorter than alturaMax, grows upwards from it.
  double borda = 0;
};

PosicaoDoDropdown posicionarDropdown(const PedidoDoDropdown& pedido);

// The margin around a menu's entries inside which a right click still
// counts as a click on the menu.
inline constexpr double kMargemDoMenu = 16;

// Whether `p` lies in the union of the entries' rectangles grown by the
// margin; never with no entry.
bool dentroDoMenu(const std::vector<Retangulo>& entradas, Ponto p);

// A section card moves its control under the heading below this width.
inline constexpr int kLarguraEstreita = 600;
inline bool janelaEstreita(int larguraDaJanela) { return larguraDaJanela < kLarguraEstreita; }

} // namespace zerezi::largura
