#include "ui/galeria/paginas_do_pdf.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "app/galeria/midia.hpp"
#include "tests/data/preferencias/apoio.hpp"
#include "tests/ui/galeria/pdf_de_teste.hpp"

namespace {

using namespace zerezi::galeria;

std::string pdf(int paginas) { return teste::pdfDeTeste(paginas); }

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
