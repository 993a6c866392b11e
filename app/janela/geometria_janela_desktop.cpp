#include "app/janela/geometria_janela_desktop.hpp"

#include <algorithm>
#include <cmath>

namespace zerezi {

namespace {

constexpr const char* kRetanguloInvalido = "Retângulo finito e positivo obrigatório";

void validar(const Retangulo& r, const char* nome) {
  const bool finito = std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.largura) &&
                      std::isfinite(r.altura) && std::isfinite(r.x + r.largura) && std::isfinite(r.y + r.altura);
  if (!finito || !(r.largura > 0) || !(r.altura > 0)) throw ArgumentoDaJanelaInvalido(nome, kRetanguloInvalido, r);
}

// Rectangles that only touch do not overlap.
double sobreposicao(const Retangulo& a, const Retangulo& b) {
  const double l = std::min(a.x + a.largura, b.x + b.largura) - std::max(a.x, b.x);
  const double h = std::min(a.y + a.altura, b.y + b.altura) - std::max(a.y, b.y);
  return l > 0 && h > 0 ? l * h : 0;
}

// The area `r` overlaps most; ties and no overlap at all keep the earliest.
const Retangulo& maisSobreposta(const Retangulo& r, const std::vector<Retangulo>& areas) {
  const Retangulo* melhor = &areas.front();
  double maior = sobreposicao(r, *melhor);
  for (const auto& a : areas) {
    if (const double s = sobreposicao(r, a); s > maior) maior = s, melhor = &a;
  }
  return *melhor;
}

bool contem(const Retangulo& a, double x, double y) {
  return a.x <= x && x < a.x + a.largura && a.y <= y && y < a.y + a.altura;
}

} // namespace

ArgumentoDaJanelaInvalido::ArgumentoDaJanelaInvalido(std::string nome, const std::string& mensagem, Retangulo valor)
    : std::invalid_argument(nome + ": " + mensagem), nome_(std::move(nome)), valor_(valor) {}

Retangulo limitarJanelaRestaurada(const Retangulo& desejada, const std::vector<Retangulo>& areasUteis,
                                  const Retangulo& fallback) {
  validar(desejada, "desejada");
  validar(fallback, "fallback");
  if (areasUteis.empty()) throw ArgumentoDaJanelaInvalido("areasUteis", "Nenhuma área útil do SO", {});
  for (const auto& a : areasUteis) validar(a, "areasUteis");

  const Retangulo* area = &maisSobreposta(desejada, areasUteis);
  if (sobreposicao(desejada, *area) == 0) {
    // On no screen (a monitor gone): where the window is now.
    const double cx = fallback.x + fallback.largura / 2;
    const double cy = fallback.y + fallback.altura / 2;
    const auto comOCentro =
        std::find_if(areasUteis.begin(), areasUteis.end(), [&](const Retangulo& a) { return contem(a, cx, cy); });
    area = comOCentro != areasUteis.end() ? &*comOCentro : &maisSobreposta(fallback, areasUteis);
  }

  Retangulo r;
  r.largura = std::clamp(desejada.largura, 0.0, area->largura);
  r.altura = std::clamp(desejada.altura, 0.0, area->altura);
  r.x = std::clamp(desejada.x, area->x, area->x + area->largura - r.largura);
  r.y = std::clamp(desejada.y, area->y, area->y + area->altura - r.altura);
  return r;
}

} // namespace zerezi
