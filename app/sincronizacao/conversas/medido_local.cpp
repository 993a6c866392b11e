#include "app/sincronizacao/conversas/medido_local.hpp"

namespace zerezi {

MedidoLocal::MedidoLocal(std::vector<Message> locais) : locais_(std::move(locais)) {
  for (std::size_t i = 0; i < locais_.size(); ++i) porId_.emplace(locais_[i].id(), i);
}

const Message* MedidoLocal::casar(const std::string& id, const std::string& papel) {
  const std::size_t aqui = posicao_++;
  if (auto it = porId_.find(id); it != porId_.end()) return &locais_[it->second];
  if (aqui < locais_.size() && locais_[aqui].role == papel) return &locais_[aqui];
  return nullptr;
}

} // namespace zerezi
