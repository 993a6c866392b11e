#include "ui/galeria/primeira_pagina_pdf.hpp"

#include <gtest/gtest.h>
#include <cairo-pdf.h>
#include <cairo.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/tarefa.hpp"
#include "core/previa/previa_pdf.hpp"

namespace zerezi {
namespace {

cairo_status_t juntarPdfDaPrevia(void* destino, const unsigned char* dados, unsigned int n) {
  static_cast<std::string*>(destino)->append(reinterpret_cast<const char*>(dados), n);
  return CAIRO_STATUS_SUCCESS;
}

// A real PDF drawn by cairo, one page per size in points.
std::string pdfDaPrevia(const std::vector<std::pair<double, double>>& paginas) {
  std::string bytes;
  cairo_surface_t* s = cairo_pdf_surface_create_for_stream(juntarPdfDaPrevia, &bytes, paginas[0].first,
                                                           paginas[0].second);
  cairo_t* cr = cairo_create(s);
  for (const auto& [w, h] : paginas) {
    cairo_pdf_surface_set_size(s, w, h);
    cairo_set_source_rgb(cr, 0.8, 0.1, 0.1);
    cairo_rectangle(cr, 10, 10, w / 2, h / 2);
    cairo_fill(cr);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(s);
  cairo_surface_destroy(s);
  return bytes;
}

cairo_status_t lerPngDaPrevia(void* origem, unsigned char* dados, unsigned int n) {
  auto* o = static_cast<std::pair<const std::string*, std::size_t>*>(origem);
  if (o->second + n > o->first->size()) return CAIRO_STATUS_READ_ERROR;
  std::copy_n(o->first->data() + o->second, n, dados);
  o->second += n;
  return CAIRO_STATUS_SUCCESS;
}

std::pair<int, int> tamanhoDoPng(const std::string& png) {
  std::pair<const std::string*, std::size_t> origem{&png, 0};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(lerPngDaPrevia, &origem);
  std::pair<int, int> r{-1, -1};
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS)
    r = {cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)};
  cairo_surface_destroy(s);
  return r;
}

TEST(PrimeiraPaginaPdf, RendersTheFirstPageToTheRequestedSide) {
  struct Caso {
    std::vector<std::pair<double, double>> paginas;
    int largura;
    std::pair<int, int> esperado;
  } casos[] = {
      {{{595, 842}}, 1024, {724, 1024}},
      {{{842, 595}}, 1024, {1024, 724}},
      {{{595, 842}}, 256, {181, 256}},
      {{{595, 842}}, 9000, {1447, 2048}}, // clamped to 2048
      {{{612, 792}, {1224, 792}}, 1224, {612, 792}}, // the larger second page bounds the first
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.largura);
    const auto png = base::rodar(primeiraPaginaPdf(pdfDaPrevia(c.paginas), c.largura));
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(tamanhoDoPng(*png), c.esperado);
  }
}

TEST(PrimeiraPaginaPdf, RefusesWithoutRendering) {
  const std::string a4 = pdfDaPrevia({{595, 842}});
  std::string grande = a4;
  grande.resize(26214401, ' ');
  for (const std::string& bytes : {std::string("%PDF-1."), std::string("PK\3\4") + a4, grande}) {
    EXPECT_FALSE(base::rodar(primeiraPaginaPdf(bytes)).has_value()) << bytes.size();
  }
  // One render at a time: a second call while the first runs gets nothing at once.
  auto primeira = primeiraPaginaPdf(a4);
  auto segunda = primeiraPaginaPdf(a4);
  std::optional<std::string> r1, r2;
  base::rodar([](auto a, auto b, auto& x, auto& y) -> base::Tarefa<void> {
    // The first is started (and sets the flag) before the second looks.
    auto t1 = [](auto t, auto& saida) -> base::Tarefa<void> { saida = co_await std::move(t); }(std::move(a), x);
    base::disparar(std::move(t1), "primeira");
    y = co_await std::move(b);
    while (!x) co_await base::esperar(std::chrono::milliseconds(10));
  }(std::move(primeira), std::move(segunda), r1, r2));
  EXPECT_TRUE(r1.has_value());
  EXPECT_FALSE(r2.has_value());
}

TEST(MaiorCaixaPdf, BoundsOnlyWhatATextScanCanBound) {
  struct Caso {
    const char* texto;
    std::optional<double> esperado;
  } casos[] = {
      {"/MediaBox [0 0 595 842]", 842},
      {"/MediaBox[0 0 612 792] /CropBox [ 0 0 1224 792 ]", 1224},
      {"/MediaBox [0 0 595 842] /UserUnit 2", 1684},
      {"/MediaBox [0 0 595 842] /UserUnit 0.5", 842},
      {"/MediaBox [0 0 595 842] /UserUnit 80000", std::nullopt},
      {"/MediaBox [0 0 14400 14400] /UserUnit 10", 144000},
      {"/MediaBox [0 0 14400 14400] /UserUnit 11", std::nullopt},
      {"/MediaBox [0 0 595 842] /CropBox 7 0 R", std::nullopt},
      {"/MediaBox [0 0 595 842] /UserUnit 3 0 R", std::nullopt},
      {"/MediaBox [10 0 10 842]", std::nullopt},
      {"/MediaBox [0 0 595 842] /Encrypt 5 0 R", std::nullopt},
      {"/MediaBox [0 0 595 842] /Type /ObjStm", std::nullopt},
      {"/MediaBox [0 0 595 842] /Media#42ox [0 0 9e9 9e9]", std::nullopt},
      {"/Type /Page", std::nullopt},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    EXPECT_EQ(maiorCaixaPdf(c.texto), c.esperado);
  }
}

} // namespace
} // namespace zerezi
