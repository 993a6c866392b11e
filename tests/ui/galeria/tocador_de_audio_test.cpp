#include "ui/galeria/tocador_de_audio.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>

#include "tests/comum/laco.hpp"
#include "tests/data/preferencias/apoio.hpp"

namespace {

using zerezi::galeria::TocadorDeAudio;

void palavra(std::ofstream& o, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) o.put(static_cast<char>((v >> (8 * i)) & 0xff));
}

// A mono 16-bit WAV of `segundos` of a tone.
void wav(const std::string& caminho, int segundos) {
  const std::uint32_t taxa = 8000, amostras = taxa * static_cast<std::uint32_t>(segundos);
  std::ofstream o(caminho, std::ios::binary);
  o << "RIFF";
  palavra(o, 36 + amostras * 2, 4);
  o << "WAVEfmt ";
  palavra(o, 16, 4);
  palavra(o, 1, 2);
  palavra(o, 1, 2);
  palavra(o, taxa, 4);
  palavra(o, taxa * 2, 4);
  palavra(o, 2, 2);
  palavra(o, 16, 2);
  o << "data";
  palavra(o, amostras * 2, 4);
  for (std::uint32_t i = 0; i < amostras; ++i)
    palavra(o, static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(i * 0.3))), 2);
}

TEST(TocadorDeAudio, DuracaoPosicaoBuscaEFimDoArquivo) {
  teste::PastaTemporaria pasta;
  const std::string arquivo = pasta.caminho() + "/tom.wav";
  wav(arquivo, 3);

  TocadorDeAudio t("fakesink");
  int fins = 0;
  t.aoTerminar = [&] { ++fins; };
  ASSERT_TRUE(t.tocar(arquivo));
  ASSERT_TRUE(teste::esperarAte([&] { return t.tocando() && t.duracaoMs() > 0; }));
  EXPECT_NEAR(static_cast<double>(t.duracaoMs()), 3000.0, 50.0);

  t.buscar(2500);
  ASSERT_TRUE(teste::esperarAte([&] { return t.posicaoMs() >= 2500; }));
  ASSERT_TRUE(teste::esperarAte([&] { return fins == 1; }));

  // Played to its end: playing again starts from the beginning.
  ASSERT_TRUE(t.tocar(arquivo));
  ASSERT_TRUE(teste::esperarAte([&] { return t.tocando(); }));
  teste::girar(std::chrono::milliseconds(300));
  EXPECT_LT(t.posicaoMs(), 2000);
  t.pausar();
  EXPECT_TRUE(teste::esperarAte([&] { return !t.tocando(); }));
}

TEST(TocadorDeAudio, ArquivoQueNaoEAudioFalha) {
  teste::PastaTemporaria pasta;
  const std::string arquivo = pasta.caminho() + "/nada.wav";
  std::ofstream(arquivo) << "não é som";
  TocadorDeAudio t("fakesink");
  bool falhou = false;
  t.aoFalhar = [&] { falhou = true; };
  t.tocar(arquivo);
  EXPECT_TRUE(teste::esperarAte([&] { return falhou; }));
  EXPECT_FALSE(t.tocando());
}

} // namespace
