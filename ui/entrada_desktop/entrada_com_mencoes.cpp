#include "ui/entrada_desktop/entrada_com_mencoes.hpp"

#include <algorithm>

namespace zerezi {

void EntradaComMencoes::definirTexto(std::string texto) {
  if (texto == texto_) return;
  texto_ = std::move(texto);
  notifyListeners();
}

void EntradaComMencoes::adicionar(MencaoPrompt mencao) {
  if (mencoes_.size() >= kMaximoDeMencoes) return;
  const std::string chave = mencao.chave();
  if (std::any_of(mencoes_.begin(), mencoes_.end(), [&](const MencaoPrompt& m) { return m.chave() == chave; })) return;
  mencoes_.push_back(std::move(mencao));
  notifyListeners();
}

void EntradaComMencoes::remover(const MencaoPrompt& mencao) {
  const std::string chave = mencao.chave();
  auto fim = std::remove_if(mencoes_.begin(), mencoes_.end(), [&](const MencaoPrompt& m) { return m.chave() == chave; });
  if (fim == mencoes_.end()) return;
  mencoes_.erase(fim, mencoes_.end());
  notifyListeners();
}

void EntradaComMencoes::restaurar(std::vector<MencaoPrompt> mencoes) {
  mencoes_ = std::move(mencoes);
  notifyListeners();
}

void EntradaComMencoes::clear() {
  mencoes_.clear();
  texto_.clear();
  notifyListeners();
}

} // namespace zerezi
