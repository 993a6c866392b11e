#pragma once
// The drawn character of a companion: a body shape in its colour and a face
// that follows the mood and the gaze, on a 128 x 128 grid stretched to the
// target.
#include <cstdint>
#include <string>

#include "dazudirs/humor.hpp"
#include "dazudirs/presenca.hpp"

typedef struct _cairo cairo_t;

namespace zerezi {

struct PersonagemDaDazudir {
  // "gota", "nuvem", "estrela", "bolinha", "fantasminha" or "bloco"; any
  // other text (a sprite mascot's id) draws the ball.
  std::string forma;
  std::uint32_t cor = 0xFF6574CF; // ARGB
  HumorDaDazudir humor = HumorDaDazudir::neutro;
  PontoDaDazudir olhar;

  // Draws into the rectangle (0, 0)-(largura, altura) of `cr`.
  void pintar(cairo_t* cr, double largura, double altura) const;
  bool precisaRepintar(const PersonagemDaDazudir& anterior) const { return !(*this == anterior); }

  friend bool operator==(const PersonagemDaDazudir&, const PersonagemDaDazudir&) = default;
};

// The soft disc of the companion's colour behind its mascot, centred in the
// rectangle (0, 0)-(largura, altura), from `alfaNoCentro` to `alfaNaBorda`.
void pintarBrilhoDaCor(cairo_t* cr, double largura, double altura, std::uint32_t argb, double alfaNoCentro,
                       double alfaNaBorda);

} // namespace zerezi
