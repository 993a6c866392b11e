#include "data/preferencias/store_entregue.hpp"

#include <string>

#include "data/preferencias/store.hpp"

namespace zerezi {

StoreEntregue::~StoreEntregue() { soltar(); }

void StoreEntregue::usar(Store& store) {
  if (store_ == &store) return;
  soltar();
  store_ = &store;
  store.entregas_.insert(this);
}

void StoreEntregue::soltar() {
  if (store_) store_->entregas_.erase(this);
  store_ = nullptr;
}

Store& StoreEntregue::operator*() const {
  if (!store_) throw ServicoSemStore(std::string(servico_) + " was used without a settings store handed in");
  return *store_;
}

} // namespace zerezi
