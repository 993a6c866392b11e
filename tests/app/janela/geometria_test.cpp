#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "app/janela/geometria_janela_desktop.hpp"

using zerezi::limitarJanelaRestaurada;
using zerezi::Retangulo;

namespace {

const Retangulo kEsquerda{0, 0, 1920, 1040};     // work area above a panel
const Retangulo kDireita{1920, 0, 1280, 1024};

TEST(LimitarJanelaRestaurada, KeepsTheWindowOnTheAreaItOverlapsMost) {
  struct Caso {
    const char* oque;
    Retangulo desejado;
    Retangulo esperado;
  } casos[] = {
      {"fits where it is", {100, 50, 800, 600}, {100, 50, 800, 600}},
      {"hangs off the bottom", {100, 800, 800, 600}, {100, 440, 800, 600}},
      {"mostly on the right display", {1800, 100, 800, 600}, {1920, 100, 800, 600}},
      {"taller than the right display", {2000, 0, 800, 2000}, {2000, 0, 800, 1024}},
      {"larger than both", {-50, -50, 5000, 5000}, {0, 0, 1920, 1040}},
      {"left of every display, fallback on the left", {-3000, 100, 800, 600}, {0, 100, 800, 600}},
  };
  for (const auto& c : casos) {
    Retangulo r = limitarJanelaRestaurada(c.desejado, {kEsquerda, kDireita}, {10, 10, 640, 480});
    EXPECT_EQ(r, c.esperado) << c.oque << ": " << r.x << "," << r.y << " " << r.largura << "x" << r.altura;
  }
}

TEST(LimitarJanelaRestaurada, WithNoOverlapTheFallbacksAreaIsChosen) {
  // A display that is gone: the window comes back where the fallback is.
  Retangulo r = limitarJanelaRestaurada({5000, 3000, 800, 600}, {kEsquerda, kDireita}, {2000, 100, 640, 480});
  EXPECT_EQ(r, (Retangulo{2400, 424, 800, 600}));
  // Not even the fallback overlaps: the area nearest to it.
  r = limitarJanelaRestaurada({9000, 0, 800, 600}, {kEsquerda, kDireita}, {8000, 0, 640, 480});
  EXPECT_EQ(r, (Retangulo{2400, 0, 800, 600}));
}

TEST(LimitarJanelaRestaurada, InvalidRectanglesAndNoUsableAreaThrow) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Retangulo bom{0, 0, 800, 600};
  EXPECT_THROW(limitarJanelaRestaurada({0, 0, 0, 600}, {kEsquerda}, bom), std::invalid_argument);
  EXPECT_THROW(limitarJanelaRestaurada({nan, 0, 800, 600}, {kEsquerda}, bom), std::invalid_argument);
  EXPECT_THROW(limitarJanelaRestaurada(bom, {kEsquerda}, {0, 0, -1, 600}), std::invalid_argument);
  EXPECT_THROW(limitarJanelaRestaurada(bom, {}, bom), std::invalid_argument);
  EXPECT_THROW(limitarJanelaRestaurada(bom, {{0, 0, 0, 0}, {0, 0, nan, 10}}, bom), std::invalid_argument);
  // Unusable areas are skipped, not fatal.
  EXPECT_EQ(limitarJanelaRestaurada(bom, {{0, 0, 0, 0}, kDireita}, bom), (Retangulo{1920, 0, 800, 600}));
}

} // namespace
