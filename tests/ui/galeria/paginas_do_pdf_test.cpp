#include "ui/galeria/paginas_do_pdf.hpp"

#include <gtest/gtest.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <fstream>

#include "app/galeria/midia.hpp"
#include "tests/data/preferencias/apoio.hpp"

namespace {

using namespace zerezi::galeria;

cairo_status_t juntar(void* destino, const unsigned char* dados, unsigned int n) {
  static_cast<std::string*>(destino)->append(reinterpret_cast<const char*>(dados), n);
  return CAIRO_STATUS_SUCCESS;
}

// A PDF of `paginas` small pages, each with its number drawn.
std::string pdf(int paginas) {
  std::string bytes;
  cairo_surface_t* s = cairo_pdf_surface_create_for_stream(juntar, &bytes, 144, 72);
  cairo_t* cr = cairo_create(s);
  for (int i = 0; i < paginas; ++i) {
    cairo_move_to(cr, 10, 40);
    cairo_show_text(cr, std::to_string(i + 1).c_str());
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(s);
  cairo_surface_destroy(s);
  return bytes;
}

TEST(PaginasDoPdf, GuardaAsPrimeirasSessentaComoPng) {
  const auto tres = rasterizarBytes(pdf(3));
  EXPECT_FALSE(tres.semPrevia);
  EXPECT_TRUE(tres.terminou);
  ASSERT_EQ(tres.pngs.size(), 3u);
  EXPECT_EQ(tres.pngs[0].substr(1, 3), "PNG");

  const auto muitas = rasterizarBytes(pdf(75));
  EXPECT_EQ(muitas.pngs.size(), 60u);
  EXPECT_TRUE(muitas.terminou);
}

TEST(PaginasDoPdf, SemPreviaQuandoIlegivelOuGrandeDemais) {
  EXPECT_TRUE(rasterizarBytes("isto não é um PDF").semPrevia);
  EXPECT_TRUE(rasterizarBytes(std::string(static_cast<std::size_t>(kTetoDoPdf) + 1, ' ')).semPrevia);

  teste::PastaTemporaria pasta;
  const std::string base = pdf(2);
  const std::string noTeto = pasta.caminho() + "/no-teto.pdf";
  const std::string acima = pasta.caminho() + "/acima.pdf";
  std::ofstream(noTeto, std::ios::binary) << base << std::string(kTetoDoPdf - base.size(), '\n');
  std::ofstream(acima, std::ios::binary) << base << std::string(kTetoDoPdf - base.size() + 1, '\n');
  const auto r = base::rodar(rasterizarPdf(noTeto));
  EXPECT_FALSE(r.semPrevia);
  EXPECT_EQ(r.pngs.size(), 2u);
  EXPECT_TRUE(base::rodar(rasterizarPdf(acima)).semPrevia);
  EXPECT_TRUE(base::rodar(rasterizarPdf(pasta.caminho() + "/sumiu.pdf")).semPrevia);
}

} // namespace
