#include "ui/biblioteca_pecas/desfoque.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace zerezi::biblioteca_ui {

namespace {

// The widths of three boxes whose passes approach a Gaussian of `sigma`.
std::array<int, 3> caixasDoGauss(double sigma) {
  constexpr int n = 3;
  const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
  int menor = int(std::floor(ideal));
  if (menor % 2 == 0) --menor;
  const int maior = menor + 2;
  const double m = std::round((12 * sigma * sigma - n * menor * menor - 4 * n * menor - 3 * n) / (-4.0 * menor - 4));
  std::array<int, 3> r{};
  for (int i = 0; i < n; ++i) r[i] = i < m ? menor : maior;
  return r;
}

// One box pass along a line of `n` pixels, `passo` bytes apart.
void passarCaixa(const guchar* de, guchar* para, int n, int passo, int canais, int raio) {
  const double escala = 1.0 / (2 * raio + 1);
  for (int c = 0; c < canais; ++c) {
    auto em = [&](int i) { return int(de[std::clamp(i, 0, n - 1) * passo + c]); };
    int soma = 0;
    for (int i = -raio; i <= raio; ++i) soma += em(i);
    for (int i = 0; i < n; ++i) {
      para[i * passo + c] = guchar(std::lround(soma * escala));
      soma += em(i + raio + 1) - em(i - raio);
    }
  }
}

} // namespace

GdkPixbuf* desfocarGaussiano(GdkPixbuf* origem, double sigma) {
  if (!origem) return nullptr;
  GdkPixbuf* r = gdk_pixbuf_copy(origem);
  if (!r || sigma <= 0) return r;
  const int w = gdk_pixbuf_get_width(r), h = gdk_pixbuf_get_height(r);
  const int canais = gdk_pixbuf_get_n_channels(r), linha = gdk_pixbuf_get_rowstride(r);
  guchar* px = gdk_pixbuf_get_pixels(r);
  std::vector<guchar> apoio(std::size_t(linha) * h);
  for (int largura : caixasDoGauss(sigma)) {
    const int raio = (largura - 1) / 2;
    if (raio <= 0) continue;
    for (int y = 0; y < h; ++y) passarCaixa(px + y * linha, apoio.data() + y * linha, w, canais, canais, raio);
    for (int x = 0; x < w; ++x) passarCaixa(apoio.data() + x * canais, px + x * canais, h, linha, canais, raio);
  }
  return r;
}

} // namespace zerezi::biblioteca_ui
