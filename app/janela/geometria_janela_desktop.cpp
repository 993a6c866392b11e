#include "app/janela/geometria_janela_desktop.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace zerezi {

namespace {

bool valido(const Retangulo& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.largura) && std::isfinite(r.altura) &&
         r.largura > 0 && r.altura > 0;
}

double sobreposicao(const Retangulo& a, const Retangulo& b) {
  double l = std::min(a.x + a.largura, b.x + b.largura) - std::max(a.x, b.x);
  double h = std::min(a.y + a.altura, b.y + b.altura) - std::max(a.y, b.y);
  return l > 0 && h > 0 ? l * h : 0;
}

double distanciaDosCentros(const Retangulo& a, const Retangulo& b) {
  double dx = (a.x + a.largura / 2) - (b.x + b.largura / 2);
  double dy = (a.y + a.altura / 2) - (b.y + b.altura / 2);
  return dx * dx + dy * dy;
}

// The area overlapping `r` most; none when no area overlaps it.
const Retangulo* maisSobreposta(const Retangulo& r, const std::vector<const Retangulo*>& areas) {
  const Retangulo* melhor = nullptr;
  double maior = 0;
  for (const Retangulo* a : areas) {
    if (double s = sobreposicao(r, *a); s > maior) maior = s, melhor = a;
  }
  return melhor;
}

} // namespace

Retangulo limitarJanelaRestaurada(const Retangulo& desejado, const std::vector<Retangulo>& areas,
                                  const Retangulo& reserva) {
  if (!valido(desejado)) throw std::invalid_argument("retângulo desejado inválido");
  if (!valido(reserva)) throw std::invalid_argument("retângulo de reserva inválido");
  std::vector<const Retangulo*> usaveis;
  for (const auto& a : areas) {
    if (valido(a)) usaveis.push_back(&a);
  }
  if (usaveis.empty()) throw std::invalid_argument("nenhuma área visível");

  const Retangulo* area = maisSobreposta(desejado, usaveis);
  if (!area) area = maisSobreposta(reserva, usaveis);
  if (!area) {
    double menor = std::numeric_limits<double>::infinity();
    for (const Retangulo* a : usaveis) {
      if (double d = distanciaDosCentros(reserva, *a); d < menor) menor = d, area = a;
    }
  }

  Retangulo r;
  r.largura = std::min(desejado.largura, area->largura);
  r.altura = std::min(desejado.altura, area->altura);
  r.x = std::clamp(desejado.x, area->x, area->x + area->largura - r.largura);
  r.y = std::clamp(desejado.y, area->y, area->y + area->altura - r.altura);
  return r;
}

} // namespace zerezi
