// The drawn character, rendered into image surfaces and compared.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dazudirs/humor.hpp"
#include "dazudirs/telas/pintor.hpp"

namespace zerezi {
namespace {

using H = HumorDaDazudir;

const H kHumores[] = {H::neutro,      H::feliz,    H::pensando, H::concentrado, H::comemorando, H::triste,
                      H::dormindo,    H::acenando, H::confuso,  H::relogio,     H::digitando,   H::carregando,
                      H::descansando, H::rindo,    H::curioso,  H::preocupado,  H::alerta,      H::surpreso,
                      H::timido,      H::bravo,    H::piscando, H::acolhedor,   H::bocejando};

struct Imagem {
  int largura, altura;
  std::vector<std::uint32_t> px;
  std::uint32_t em(int x, int y) const { return px[static_cast<std::size_t>(y) * largura + x]; }
  bool operator==(const Imagem&) const = default;
};

Imagem desenhar(const PersonagemDaDazudir& p, int largura = 128, int altura = 128) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, largura, altura);
  cairo_t* cr = cairo_create(s);
  p.pintar(cr, largura, altura);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  Imagem im{largura, altura, std::vector<std::uint32_t>(static_cast<std::size_t>(largura) * altura)};
  const int passo = cairo_image_surface_get_stride(s);
  for (int y = 0; y < altura; ++y)
    std::memcpy(&im.px[static_cast<std::size_t>(y) * largura], cairo_image_surface_get_data(s) + y * passo,
                static_cast<std::size_t>(largura) * 4);
  cairo_surface_destroy(s);
  return im;
}

PersonagemDaDazudir bola(H humor, PontoDaDazudir olhar = {}) {
  return {.forma = "bolinha", .cor = 0xFF6574CF, .humor = humor, .olhar = olhar};
}

constexpr std::uint32_t kTinta = 0xFF253144;
constexpr std::uint32_t kCorpo = 0xFF6574CF;

TEST(Personagem, FacesDifferForEveryMoodSaveThoseDrawnAlike) {
  // Moods the painter draws with one face (same eyes, brows, cheeks, mouth).
  auto grupo = [](H h) -> int {
    switch (h) {
    case H::neutro:
    case H::feliz:
    case H::concentrado:
    case H::acenando:
    case H::relogio:
    case H::digitando:
    case H::carregando: return 1;
    case H::pensando:
    case H::confuso: return 2;
    case H::triste:
    case H::preocupado: return 3;
    case H::dormindo:
    case H::descansando: return 4;
    case H::alerta:
    case H::surpreso: return 5;
    default: return 100 + static_cast<int>(h);
    }
  };
  std::vector<Imagem> imagens;
  for (H h : kHumores) imagens.push_back(desenhar(bola(h)));
  for (std::size_t i = 0; i < std::size(kHumores); ++i)
    for (std::size_t j = i + 1; j < std::size(kHumores); ++j)
      EXPECT_EQ(imagens[i] == imagens[j], grupo(kHumores[i]) == grupo(kHumores[j]))
          << nomeDoHumor(kHumores[i]) << " vs " << nomeDoHumor(kHumores[j]);
}

TEST(Personagem, EachShapeHasItsOwnBodyAndUnknownOnesDrawTheBall) {
  const char* formas[] = {"gota", "nuvem", "estrela", "bolinha", "fantasminha", "bloco"};
  std::vector<Imagem> imagens;
  for (const char* f : formas) imagens.push_back(desenhar({.forma = f}));
  for (std::size_t i = 0; i < imagens.size(); ++i)
    for (std::size_t j = i + 1; j < imagens.size(); ++j) EXPECT_NE(imagens[i], imagens[j]) << formas[i] << formas[j];
  EXPECT_EQ(desenhar({.forma = "bit"}), desenhar({.forma = "bolinha"}));
  EXPECT_EQ(desenhar({.forma = ""}), desenhar({.forma = "bolinha"}));
  // The star's top point and the ghost's hem mark the outlines.
  EXPECT_EQ(imagens[2].em(64, 15), kCorpo);
  EXPECT_EQ(imagens[2].em(30, 30), 0u);
  EXPECT_EQ(imagens[4].em(64, 108), kCorpo);
  EXPECT_EQ(imagens[4].em(86, 106), 0u);
}

TEST(Personagem, OpenEyesFollowTheClampedGazeAndClosedOnesDoNot) {
  EXPECT_EQ(desenhar(bola(H::neutro, {5, -5})), desenhar(bola(H::neutro, {1, -1})));
  EXPECT_NE(desenhar(bola(H::neutro, {1, -1})), desenhar(bola(H::neutro)));
  EXPECT_EQ(desenhar(bola(H::dormindo, {1, 1})), desenhar(bola(H::dormindo)));

  // Gaze (1, -1): eyes centred at (51, 58) and (83, 58), 7 x 10.
  const Imagem olhando = desenhar(bola(H::neutro, {1, -1}));
  EXPECT_EQ(olhando.em(51, 58), kTinta);
  EXPECT_EQ(olhando.em(83, 58), kTinta);
  EXPECT_EQ(olhando.em(46, 60), kCorpo);

  // piscando looking right: a line for the left eye, the right one moved 3.
  const Imagem piscando = desenhar(bola(H::piscando, {1, 0}));
  EXPECT_EQ(piscando.em(44, 60), kTinta);
  EXPECT_EQ(piscando.em(52, 60), kTinta);
  EXPECT_EQ(piscando.em(48, 64), kCorpo) << "a closed eye is a line, not an ellipse";
  EXPECT_EQ(piscando.em(83, 63), kTinta);
  EXPECT_EQ(piscando.em(78, 60), kCorpo);
}

TEST(Personagem, StretchesToItsTarget) {
  const Imagem quadrado = desenhar(bola(H::feliz), 64, 64);
  const Imagem largo = desenhar(bola(H::feliz), 128, 64);
  int iguais = 0, total = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // Away from edges, the pixel and its stretched twin agree.
      if (quadrado.em(x, y) != quadrado.em(std::max(0, x - 1), y) ||
          quadrado.em(x, y) != quadrado.em(std::min(63, x + 1), y))
        continue;
      ++total;
      iguais += largo.em(2 * x, y) == quadrado.em(x, y);
    }
  EXPECT_GT(total, 1000);
  EXPECT_GE(iguais, total * 98 / 100);
}

TEST(Personagem, RepaintsOnlyWhenAValueChanges) {
  const PersonagemDaDazudir a = bola(H::neutro, {0.5, 0});
  struct Caso {
    PersonagemDaDazudir outro;
    bool repinta;
  };
  const Caso casos[] = {
      {a, false},
      {{.forma = "gota", .cor = a.cor, .humor = a.humor, .olhar = a.olhar}, true},
      {{.forma = a.forma, .cor = 0xFF000000, .humor = a.humor, .olhar = a.olhar}, true},
      {{.forma = a.forma, .cor = a.cor, .humor = H::feliz, .olhar = a.olhar}, true},
      {{.forma = a.forma, .cor = a.cor, .humor = a.humor, .olhar = {0.5, 0.1}}, true},
  };
  for (const auto& c : casos) EXPECT_EQ(c.outro.precisaRepintar(a), c.repinta);
}

} // namespace
} // namespace zerezi
