#include "core/memoria_projeto/estado_das_sanfonas.hpp"

namespace zerezi {

EstadoDasSanfonas& EstadoDasSanfonas::instance() {
  static EstadoDasSanfonas estado;
  return estado;
}

bool EstadoDasSanfonas::aberta(const std::string& chave, bool padrao) const {
  if (chave.empty()) return padrao;
  auto it = valores_.find(chave);
  return it == valores_.end() ? padrao : it->second.aberta;
}

void EstadoDasSanfonas::definir(const std::string& chave, bool aberta) {
  if (chave.empty()) return;
  auto it = valores_.find(chave);
  if (it != valores_.end()) {
    ordem_.splice(ordem_.end(), ordem_, it->second.lugar);
    it->second.aberta = aberta;
    return;
  }
  ordem_.push_back(chave);
  valores_.emplace(chave, Valor{aberta, std::prev(ordem_.end())});
  while (valores_.size() > kMaximo) {
    valores_.erase(ordem_.front());
    ordem_.pop_front();
  }
}

void EstadoDasSanfonas::limpar() {
  valores_.clear();
  ordem_.clear();
}

} // namespace zerezi
