#include "ia_local/curva_de_amostras.hpp"

#include <algorithm>

#include <cairo.h>

namespace zerezi {

void AmostrasDaCurva::acrescentar(double valor) {
  valores_.push_back(valor);
  if (valores_.size() > limite_)
    valores_.erase(valores_.begin(), valores_.begin() + static_cast<std::ptrdiff_t>(valores_.size() - limite_));
}

std::optional<double> AmostrasDaCurva::ultima() const {
  if (valores_.empty()) return std::nullopt;
  return valores_.back();
}

std::shared_ptr<const std::vector<double>> AmostrasDaCurva::copia() const {
  return std::make_shared<const std::vector<double>>(valores_);
}

CurvaLocal::CurvaLocal(std::shared_ptr<const std::vector<double>> valores, CorDaCurva cor)
    : valores_(valores ? std::move(valores) : std::make_shared<const std::vector<double>>()), cor_(cor) {}

double CurvaLocal::topo(const std::vector<double>& valores) {
  if (valores.empty()) return 1;
  const double maior = *std::max_element(valores.begin(), valores.end());
  return maior > 0 ? maior * 1.1 : 1;
}

std::vector<PontoDaCurva> CurvaLocal::pontos(double largura, double altura) const {
  const auto& v = *valores_;
  std::vector<PontoDaCurva> r;
  if (v.size() < 2) return r;
  const double alto = topo(v);
  const double passo = largura / static_cast<double>(v.size() - 1);
  r.reserve(v.size());
  for (std::size_t i = 0; i < v.size(); ++i)
    r.push_back({static_cast<double>(i) * passo, (1 - v[i] / alto) * altura});
  return r;
}

void CurvaLocal::pintar(cairo_t* cr, double largura, double altura) const {
  const auto p = pontos(largura, altura);
  if (p.empty()) return;
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_move_to(cr, p[0].x, p[0].y);
  for (std::size_t i = 1; i < p.size(); ++i) cairo_line_to(cr, p[i].x, p[i].y);
  cairo_set_source_rgba(cr, cor_.r, cor_.g, cor_.b, cor_.a);
  cairo_set_line_width(cr, 2);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
  cairo_stroke(cr);
  cairo_restore(cr);
}

bool CurvaLocal::precisaRepintar(const CurvaLocal& antiga) const {
  return valores_ != antiga.valores_ || !(cor_ == antiga.cor_);
}

} // namespace zerezi
