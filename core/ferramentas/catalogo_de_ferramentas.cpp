#include "core/ferramentas/catalogo_de_ferramentas.hpp"

#include <algorithm>

namespace zerezi {

CatalogoDeFerramentas& CatalogoDeFerramentas::instance() {
  static CatalogoDeFerramentas c;
  return c;
}

void CatalogoDeFerramentas::registrar(FerramentaDoCatalogo ferramenta) {
  for (auto& f : ferramentas_) {
    if (f.spec.nome == ferramenta.spec.nome) {
      f = std::move(ferramenta);
      return;
    }
  }
  ferramentas_.push_back(std::move(ferramenta));
}

void CatalogoDeFerramentas::remover(const std::string& nome) {
  std::erase_if(ferramentas_, [&](const FerramentaDoCatalogo& f) { return f.spec.nome == nome; });
}

const FerramentaDoCatalogo* CatalogoDeFerramentas::porNome(const std::string& nome) const {
  for (const auto& f : ferramentas_) {
    if (f.spec.nome == nome) return &f;
  }
  return nullptr;
}

std::vector<FerramentaSpec> especsDoCatalogo(bool modoCodigo) {
  std::vector<FerramentaSpec> r;
  for (const auto& f : CatalogoDeFerramentas::instance().todas()) {
    if (!(modoCodigo ? f.noCodigo : f.noChat)) continue;
    if (!ferramentaDisponivelNestaPlataforma(f.spec.nome)) continue;
    r.push_back(f.spec);
  }
  return r;
}

bool ferramentaDisponivelNestaPlataforma(const std::string& nome) {
  return nome != "ver_aparelho" && nome != "controlar_aparelho";
}

namespace ferramentas {

bool ferramentaTemEfeito(const std::string& nome) {
  const auto* f = CatalogoDeFerramentas::instance().porNome(nome);
  return f && f->temEfeito;
}

} // namespace ferramentas
} // namespace zerezi
