#include "ui/menus/posicao_do_menu.hpp"

#include <algorithm>

namespace zerezi::largura {

namespace {

// std::clamp is undefined when the bounds cross; these rules may cross them
// (a window shorter than its margins), and then the lower bound wins.
double prender(double v, double minimo, double maximo) { return std::max(minimo, std::min(v, maximo)); }

} // namespace

PosicaoDoDropdown posicionarDropdown(const PedidoDoDropdown& p) {
  const double W = p.larguraDaArea;
  const double H = p.alturaDaArea;
  const Retangulo ancora = p.ancora.value_or(Retangulo{});

  const double limiteTopo = p.margemSeguraTopo + 8;
  const double margemBaixo = std::max(p.margemDaVistaBaixo, p.margemSeguraBaixo);
  const double limiteBaixo = H - margemBaixo - 8;

  const double topoDaAncora = prender(ancora.y, limiteTopo, limiteBaixo);
  const double baseDaAncora = prender(ancora.y + ancora.altura, limiteTopo, limiteBaixo);

  const double espacoAcima = prender(topoDaAncora - limiteTopo - kFolgaDaAncora, 0, H);
  const double espacoAbaixo = prender(limiteBaixo - baseDaAncora - kFolgaDaAncora, 0, H);

  PosicaoDoDropdown r;
  r.lado = espacoAbaixo >= 180 || espacoAbaixo >= espacoAcima ? LadoDoDropdown::abaixo : LadoDoDropdown::acima;
  double espaco = r.lado == LadoDoDropdown::abaixo ? espacoAbaixo : espacoAcima;
  if (espaco < kAlturaMinimaDoDropdown) {
    r.fixado = true;
    espaco = prender(limiteBaixo - limiteTopo, kAlturaMinimaDoDropdown, H);
  }
  r.alturaMax = prender(p.alturaMax, kAlturaMinimaDoDropdown, espaco);
  r.largura = prender(p.largura, 0, std::max(0.0, W - 16));

  r.esquerda = ancora.x;
  if (r.esquerda + r.largura > W - 8) r.esquerda = W - r.largura - 8;
  if (r.esquerda < 8) r.esquerda = 8;

  if (r.fixado)
    r.borda = limiteTopo;
  else if (r.lado == LadoDoDropdown::abaixo)
    r.borda = baseDaAncora + kFolgaDaAncora;
  else
    r.borda = topoDaAncora - kFolgaDaAncora;
  return r;
}

bool dentroDoMenu(const std::vector<Retangulo>& entradas, Ponto p) {
  if (entradas.empty()) return false;
  double x0 = entradas.front().x, y0 = entradas.front().y;
  double x1 = x0 + entradas.front().largura, y1 = y0 + entradas.front().altura;
  for (const auto& e : entradas) {
    x0 = std::min(x0, e.x);
    y0 = std::min(y0, e.y);
    x1 = std::max(x1, e.x + e.largura);
    y1 = std::max(y1, e.y + e.altura);
  }
  return p.x >= x0 - kMargemDoMenu && p.x <= x1 + kMargemDoMenu && p.y >= y0 - kMargemDoMenu &&
         p.y <= y1 + kMargemDoMenu;
}

} // namespace zerezi::largura
