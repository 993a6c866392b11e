#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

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
  // Not even the fallback is on a screen: the first area listed.
  r = limitarJanelaRestaurada({9000, 0, 800, 600}, {kEsquerda, kDireita}, {8000, 0, 640, 480});
  EXPECT_EQ(r, (Retangulo{1120, 0, 800, 600}));
  // The fallback's centre decides before its overlap: it overlaps the left
  // area more but its centre is on the right one.
  r = limitarJanelaRestaurada({5000, 3000, 800, 600}, {kEsquerda, kDireita}, {1900, 1000, 40, 40});
  EXPECT_EQ(r, (Retangulo{2400, 424, 800, 600}));
}

TEST(LimitarJanelaRestaurada, TiesAndTouchingEdges) {
  // Equal overlap on both screens: the one listed first.
  const Retangulo a{0, 0, 1000, 800};
  const Retangulo b{1000, 0, 1000, 800};
  EXPECT_EQ(limitarJanelaRestaurada({900, 0, 200, 100}, {a, b}, {0, 0, 10, 10}), (Retangulo{800, 0, 200, 100}));
  EXPECT_EQ(limitarJanelaRestaurada({900, 0, 200, 100}, {b, a}, {0, 0, 10, 10}), (Retangulo{1000, 0, 200, 100}));
  // A right edge on b's left edge overlaps a only, never b.
  EXPECT_EQ(limitarJanelaRestaurada({700, 0, 300, 100}, {b, a}, {1500, 0, 10, 10}), (Retangulo{700, 0, 300, 100}));
  // Touching b alone is no overlap: the fallback's screen takes it, with its size.
  EXPECT_EQ(limitarJanelaRestaurada({700, 0, 300, 100}, {b}, {1500, 0, 10, 10}), (Retangulo{1000, 0, 300, 100}));
}

TEST(LimitarJanelaRestaurada, InvalidRectanglesAndNoUsableAreaThrow) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Retangulo bom{0, 0, 800, 600};
  EXPECT_THROW(limitarJanelaRestaurada({0, 0, 0, 600}, {kEsquerda}, bom), std::invalid_argument);
  EXPECT_THROW(limitarJanelaRestaurada({nan, 0, 800, 600}, {kEsquerda}, bom), std::invalid_argument);
  EXPECT_THROW(limitarJanelaRestaurada(bom, {kEsquerda}, {0, 0, -1, 600}), std::invalid_argument);
  EXPECT_THROW(limitarJanelaRestaurada(bom, {}, bom), std::invalid_argument);
  EXPECT_THROW(limitarJanelaRestaurada(bom, {{0, 0, 0, 0}, {0, 0, nan, 10}}, bom), std::invalid_argument);
  // An unusable area is refused, not skipped.
  EXPECT_THROW(limitarJanelaRestaurada(bom, {{0, 0, 0, 0}, kDireita}, bom), std::invalid_argument);
}

TEST(LimitarJanelaRestaurada, TheErrorNamesTheArgumentInOrder) {
  const double inf = std::numeric_limits<double>::infinity();
  const Retangulo bom{0, 0, 800, 600};
  const Retangulo estreito{0, 0, 0, 600};
  struct Caso {
    const char* oque;
    Retangulo desejada;
    std::vector<Retangulo> areas;
    Retangulo fallback;
    const char* nome;
    const char* mensagem;
    Retangulo valor;
  } casos[] = {
      {"both bad: desejada first", estreito, {}, {inf, 0, 10, 10}, "desejada", "Retângulo finito e positivo obrigatório", estreito},
      {"bad fallback before empty areas", bom, {}, {0, 0, 10, -1}, "fallback", "Retângulo finito e positivo obrigatório", {0, 0, 10, -1}},
      {"no areas", bom, {}, bom, "areasUteis", "Nenhuma área útil do SO", {}},
      {"second area infinite", bom, {kEsquerda, {0, inf, 10, 10}}, bom, "areasUteis", "Retângulo finito e positivo obrigatório", {0, inf, 10, 10}},
  };
  for (const auto& c : casos) {
    try {
      limitarJanelaRestaurada(c.desejada, c.areas, c.fallback);
      ADD_FAILURE() << c.oque << ": no error";
    } catch (const zerezi::ArgumentoDaJanelaInvalido& e) {
      EXPECT_EQ(e.nome(), c.nome) << c.oque;
      EXPECT_NE(std::string(e.what()).find(c.mensagem), std::string::npos) << c.oque << ": " << e.what();
      EXPECT_EQ(e.valor(), c.valor) << c.oque;
    }
  }
}

} // namespace
