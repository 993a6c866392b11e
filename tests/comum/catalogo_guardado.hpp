#pragma once
// The process-wide tool catalogue as a test found it, put back when the
// guard goes: bodies the test registered leave, and bodies it replaced or
// removed come back in their order, so the next test's tool list is its own.
#include <vector>

#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"

namespace teste {

class CatalogoGuardado {
public:
  CatalogoGuardado() : antes_(zerezi::CatalogoDeFerramentas::instance().todas()) {}
  ~CatalogoGuardado() {
    auto& catalogo = zerezi::CatalogoDeFerramentas::instance();
    while (!catalogo.todas().empty()) catalogo.remover(catalogo.todas().front().spec.nome);
    for (auto& f : antes_) catalogo.registrar(std::move(f));
  }
  CatalogoGuardado(const CatalogoGuardado&) = delete;
  CatalogoGuardado& operator=(const CatalogoGuardado&) = delete;

private:
  std::vector<zerezi::FerramentaDoCatalogo> antes_;
};

} // namespace teste
