#include <gtest/gtest.h>

#include "ui/menus/posicao_do_menu.hpp"

using namespace zerezi::largura;

namespace {

constexpr double W = 1000, H = 800;

struct Caso {
  const char* nome;
  PedidoDoDropdown pedido;
  LadoDoDropdown lado;
  bool fixado;
  double esquerda, largura, alturaMax, borda;
};

PedidoDoDropdown em(Retangulo ancora, double alturaMax = 480, double largura = 400) {
  return {.ancora = ancora, .larguraDaArea = W, .alturaDaArea = H, .alturaMax = alturaMax, .largura = largura};
}

// Limits: top 8, bottom H - 8 = 792.
const Caso kCasos[] = {
    {"room below, plenty", em({100, 100, 80, 30}), LadoDoDropdown::abaixo, false, 100, 400, 480, 136},
    // Bottom at 592: 194 below (>= 180) opens below though 578 are above.
    {"180 below wins over more above", em({100, 562, 80, 30}), LadoDoDropdown::abaixo, false, 100, 400, 194, 598},
    // Bottom at 712: 74 below, 690 above.
    {"little below opens above", em({100, 682, 80, 30}), LadoDoDropdown::acima, false, 100, 400, 480, 676},
    // Top at 114: 100 above; bottom at 696: 90 below.
    {"100 above, 90 below: above, at most 100",
     {.ancora = Retangulo{100, 114, 80, 582}, .larguraDaArea = W, .alturaDaArea = H},
     LadoDoDropdown::acima, false, 100, 400, 100, 108},
    // Top at 60, bottom at 740: 46 above and below: pinned under the top limit.
    {"no room either side: pinned", {.ancora = Retangulo{100, 60, 80, 680}, .larguraDaArea = W, .alturaDaArea = H},
     LadoDoDropdown::abaixo, true, 100, 400, 480, 8},
    {"pinned in a tiny window keeps 96", {.ancora = Retangulo{10, 10, 20, 40}, .larguraDaArea = 300, .alturaDaArea = 60},
     LadoDoDropdown::abaixo, true, 8, 284, 96, 8},
    {"wider than the window", em({0, 100, 80, 30}, 480, 2000), LadoDoDropdown::abaixo, false, 8, 984, 480, 136},
    {"near the right edge shifts left", em({900, 100, 80, 30}), LadoDoDropdown::abaixo, false, 592, 400, 480, 136},
    {"small wanted height under 96 grows to 96", em({100, 100, 80, 30}, 40), LadoDoDropdown::abaixo, false, 100, 400, 96,
     136},
    // No anchor: the origin with no height, clamped to the top limit.
    {"anchor not laid out", {.larguraDaArea = W, .alturaDaArea = H}, LadoDoDropdown::abaixo, false, 8, 400, 480, 14},
    // An on-screen keyboard of 300 and a safe area of 20 at the top.
    {"insets move the limits",
     {.ancora = Retangulo{100, 400, 80, 30}, .larguraDaArea = W, .alturaDaArea = H, .margemSeguraTopo = 20,
      .margemSeguraBaixo = 10, .margemDaVistaBaixo = 300},
     LadoDoDropdown::acima, false, 100, 400, 366, 394},
};

TEST(PosicaoDoDropdown, SegueAsRegrasDeLadoAlturaELargura) {
  for (const auto& c : kCasos) {
    SCOPED_TRACE(c.nome);
    const auto p = posicionarDropdown(c.pedido);
    EXPECT_EQ(p.lado, c.lado);
    EXPECT_EQ(p.fixado, c.fixado);
    EXPECT_DOUBLE_EQ(p.esquerda, c.esquerda);
    EXPECT_DOUBLE_EQ(p.largura, c.largura);
    EXPECT_DOUBLE_EQ(p.alturaMax, c.alturaMax);
    EXPECT_DOUBLE_EQ(p.borda, c.borda);
  }
}

TEST(PosicaoDoDropdown, JanelaMaisEstreitaQueAsMargensNaoQuebra) {
  const auto p = posicionarDropdown({.ancora = Retangulo{5, 5, 10, 10}, .larguraDaArea = 10, .alturaDaArea = 10});
  EXPECT_DOUBLE_EQ(p.largura, 0);
  EXPECT_DOUBLE_EQ(p.esquerda, 8);
  EXPECT_GE(p.alturaMax, 0);
}

TEST(DentroDoMenu, UniaoDasEntradasComMargemDe16) {
  const std::vector<Retangulo> entradas{{100, 100, 200, 40}, {100, 140, 200, 40}};
  struct {
    Ponto p;
    bool dentro;
  } const casos[] = {
      {{150, 120}, true},  {{150, 170}, true},  {{84, 100}, true},  {{83.5, 100}, false},
      {{316, 180}, true},  {{316.5, 180}, false}, {{200, 196}, true}, {{200, 197}, false},
      {{200, 84}, true},   {{200, 83}, false},
  };
  for (const auto& c : casos) EXPECT_EQ(dentroDoMenu(entradas, c.p), c.dentro) << c.p.x << "," << c.p.y;
  EXPECT_FALSE(dentroDoMenu({}, {0, 0}));
  // Entries apart: the union covers the gap between them too.
  EXPECT_TRUE(dentroDoMenu({{0, 0, 10, 10}, {0, 100, 10, 10}}, {5, 55}));
}

TEST(CartaoDeSecao, EstreitaAbaixoDe600) {
  EXPECT_TRUE(janelaEstreita(599));
  EXPECT_FALSE(janelaEstreita(600));
}

} // namespace
