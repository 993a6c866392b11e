#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <memory>

#include "ia_local/curva_de_amostras.hpp"

namespace zerezi {
namespace {

std::shared_ptr<const std::vector<double>> lista(std::vector<double> v) {
  return std::make_shared<const std::vector<double>>(std::move(v));
}

TEST(CurvaDeAmostras, GuardaAsUltimasAteOLimite) {
  AmostrasDaCurva a(3);
  EXPECT_FALSE(a.ultima());
  for (double v : {1.0, 2.0, 3.0, 4.0, 5.0}) a.acrescentar(v);
  EXPECT_EQ(a.valores(), (std::vector<double>{3, 4, 5}));
  EXPECT_EQ(a.ultima(), 5);

  auto copia = a.copia();
  a.acrescentar(6);
  EXPECT_EQ(*copia, (std::vector<double>{3, 4, 5})) << "a painter's list never moves under it";
  EXPECT_NE(a.copia(), a.copia());
}

TEST(CurvaDeAmostras, TopoDaEscala) {
  const std::pair<std::vector<double>, double> casos[] = {
      {{}, 1}, {{0, 0, 0}, 1}, {{-3, -1}, 1}, {{5, 10, 5}, 11}, {{-5, 2}, 2.2}, {{0.5}, 0.55},
  };
  for (const auto& [valores, topo] : casos) EXPECT_DOUBLE_EQ(CurvaLocal::topo(valores), topo);
}

TEST(CurvaDeAmostras, PontosCobremALarguraDaCaixa) {
  auto p = CurvaLocal(lista({5, 10, 5}), {}).pontos(100, 34);
  ASSERT_EQ(p.size(), 3u);
  const double esperado[3][2] = {{0, 18.5}, {50, 3.1}, {100, 18.5}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(std::round(p[i].x * 10) / 10, esperado[i][0]);
    EXPECT_DOUBLE_EQ(std::round(p[i].y * 10) / 10, esperado[i][1]);
  }

  auto dois = CurvaLocal(lista({0, 4}), {}).pontos(80, 20);
  ASSERT_EQ(dois.size(), 2u);
  EXPECT_DOUBLE_EQ(dois[0].x, 0);
  EXPECT_DOUBLE_EQ(dois[0].y, 20);
  EXPECT_DOUBLE_EQ(dois[1].x, 80);

  EXPECT_TRUE(CurvaLocal(lista({7}), {}).pontos(100, 34).empty());
  EXPECT_TRUE(CurvaLocal(nullptr, {}).pontos(100, 34).empty());
}

// Alpha of one pixel of an ARGB32 surface.
int alfa(cairo_surface_t* s, int x, int y) {
  cairo_surface_flush(s);
  const auto* dados = cairo_image_surface_get_data(s);
  const auto* px = reinterpret_cast<const std::uint32_t*>(dados + y * cairo_image_surface_get_stride(s)) + x;
  return static_cast<int>(*px >> 24);
}

struct CurvaDeAmostrasPintura : ::testing::Test {
  void SetUp() override {
    superficie = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 34);
    cr = cairo_create(superficie);
  }
  void TearDown() override {
    cairo_destroy(cr);
    cairo_surface_destroy(superficie);
  }
  int pintados() {
    int n = 0;
    for (int y = 0; y < 34; ++y)
      for (int x = 0; x < 100; ++x) n += alfa(superficie, x, y) > 0;
    return n;
  }
  cairo_surface_t* superficie = nullptr;
  cairo_t* cr = nullptr;
};

TEST_F(CurvaDeAmostrasPintura, PicoPertoDoTopoEBaseNaBorda) {
  cairo_set_line_width(cr, 5);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  CurvaLocal(lista({5, 10, 5}), {1, 0, 0, 1}).pintar(cr, 100, 34);
  EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
  EXPECT_GT(alfa(superficie, 50, 3), 128) << "the peak";
  EXPECT_GT(alfa(superficie, 1, 18), 0) << "the first sample on the left edge";
  EXPECT_GT(alfa(superficie, 98, 18), 0) << "the last sample on the right edge";
  EXPECT_EQ(alfa(superficie, 50, 20), 0) << "stroked, not filled";
  EXPECT_EQ(alfa(superficie, 50, 33), 0);
  // The colour comes through: red in the peak's pixel, no green.
  const auto* px = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(superficie) +
                                                         3 * cairo_image_surface_get_stride(superficie)) + 50;
  EXPECT_GT((*px >> 16) & 0xff, 128u);
  EXPECT_EQ((*px >> 8) & 0xff, 0u);
  EXPECT_DOUBLE_EQ(cairo_get_line_width(cr), 5.0) << "the caller's state is left as it was";
  double r, g, b, a;
  EXPECT_EQ(cairo_pattern_get_rgba(cairo_get_source(cr), &r, &g, &b, &a), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(r, 0);
}

TEST_F(CurvaDeAmostrasPintura, ZerosCorremAoLongoDaBorda) {
  CurvaLocal(lista({0, 0, 0, 0}), {0, 0, 1, 1}).pintar(cr, 100, 34);
  EXPECT_GT(alfa(superficie, 50, 33), 0);
  EXPECT_EQ(alfa(superficie, 50, 32), 0) << "2 px wide, half of it under the edge";
  EXPECT_EQ(alfa(superficie, 50, 10), 0);
}

TEST_F(CurvaDeAmostrasPintura, UmaAmostraNaoDesenhaNada) {
  CurvaLocal(lista({42}), {0, 0, 0, 1}).pintar(cr, 100, 34);
  EXPECT_EQ(pintados(), 0);
}

TEST(CurvaDeAmostras, RepintaComOutraListaOuOutraCor) {
  auto valores = lista({1, 2});
  const CurvaLocal antiga(valores, {1, 0, 0, 1});
  EXPECT_FALSE(CurvaLocal(valores, {1, 0, 0, 1}).precisaRepintar(antiga));
  EXPECT_TRUE(CurvaLocal(lista({1, 2}), {1, 0, 0, 1}).precisaRepintar(antiga)) << "equal values, another list";
  EXPECT_TRUE(CurvaLocal(valores, {0, 1, 0, 1}).precisaRepintar(antiga));
}

} // namespace
} // namespace zerezi
