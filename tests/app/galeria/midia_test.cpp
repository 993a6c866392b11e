#include "app/galeria/midia.hpp"

#include <gtest/gtest.h>

namespace {

using namespace zerezi::galeria;

TEST(TipoDaMidia, PeloMimeEPelaExtensaoSoDePdfETexto) {
  struct Caso {
    const char* mime;
    const char* nome;
    TipoDeMidia tipo;
  };
  const Caso casos[] = {
      {"image/png", "a.png", TipoDeMidia::imagem},
      {"image/svg+xml", "a.svg", TipoDeMidia::documento},
      {"APPLICATION/PDF", "x", TipoDeMidia::pdf},
      {"application/octet-stream", "relatorio.PDF", TipoDeMidia::pdf},
      {"video/mp4", "v.mp4", TipoDeMidia::video},
      {"audio/wav", "s.wav", TipoDeMidia::audio},
      {" text/plain; charset=utf-8", "n", TipoDeMidia::texto},
      {"application/json", "d", TipoDeMidia::texto},
      {"application/octet-stream", "dados.yml", TipoDeMidia::texto},
      {"application/octet-stream", "foto.png", TipoDeMidia::documento},
      {"application/octet-stream", "semponto", TipoDeMidia::documento},
      {"", "pacote.tar.gz", TipoDeMidia::documento},
  };
  for (const auto& c : casos) EXPECT_EQ(tipoDaMidia(c.mime, c.nome), c.tipo) << c.mime << " " << c.nome;
}

TEST(ControlesDoAudio, TempoEscritoSemHorasEControleLimitado) {
  EXPECT_EQ(tempoEscrito(7'000), "0:07");
  EXPECT_EQ(tempoEscrito(750'999), "12:30");
  EXPECT_EQ(tempoEscrito(4'502'000), "75:02");
  EXPECT_EQ(tempoEscrito(-5), "0:00");
  EXPECT_DOUBLE_EQ(valorDoControle(500, 0), 0.0);
  EXPECT_DOUBLE_EQ(valorDoControle(250, 1000), 0.25);
  EXPECT_DOUBLE_EQ(valorDoControle(1500, 1000), 1.0);
  EXPECT_EQ(destinoDoControle(3001, 0.5), 1501);
  EXPECT_EQ(destinoDoControle(1000, 2.0), 1000);
}

TEST(PosicaoDaGaleria, ZoomLimitadoEZeradoAoMudarDeItem) {
  PosicaoDaGaleria p(3, 1);
  for (int i = 0; i < 5; ++i) p.ampliar(1.5);
  EXPECT_DOUBLE_EQ(p.escala(), 6.0);
  EXPECT_TRUE(p.ir(+1));
  EXPECT_DOUBLE_EQ(p.escala(), 1.0);
  p.ampliar(2.0 / 3.0);
  EXPECT_DOUBLE_EQ(p.escala(), 1.0);
  p.ampliar(1.5);
  EXPECT_FALSE(p.ir(+1)); // past the end: nothing, zoom kept
  EXPECT_DOUBLE_EQ(p.escala(), 1.5);
  p.alternarZoom();
  EXPECT_DOUBLE_EQ(p.escala(), 1.0);
  p.alternarZoom();
  EXPECT_DOUBLE_EQ(p.escala(), 2.5);
  EXPECT_TRUE(p.ir(-5));
  EXPECT_EQ(p.atual(), 0);
  EXPECT_FALSE(p.temAnterior());
  EXPECT_EQ(PosicaoDaGaleria(2, 9).atual(), 1);
}

} // namespace
