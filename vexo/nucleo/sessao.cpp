#include "vexo/nucleo/sessao.hpp"

namespace zerezi {

VexoSessao::VexoSessao(base::Ouvivel& fonte, Leitor leitor)
    : fonte_(&fonte), leitor_(std::move(leitor)), inicial_(leitor_()) {
  ouvinte_ = fonte_->adicionarOuvinte([this] { _conferir(); });
  _conferir();
}

VexoSessao::~VexoSessao() { dispose(); }

void VexoSessao::_conferir() {
  if (!valida_ || leitor_() == inicial_) return;
  valida_ = false;
  notifyListeners();
}

void VexoSessao::dispose() {
  if (!fonte_) return;
  fonte_->removerOuvinte(ouvinte_);
  fonte_ = nullptr;
}

} // namespace zerezi
