#include "core/area_trabalho/area_trabalho.hpp"

#include <nlohmann/json.hpp>

#include "data/preferencias/store.hpp"

namespace zerezi {

AreaTrabalho& AreaTrabalho::instance() {
  static AreaTrabalho a;
  return a;
}

AreaTrabalho::AreaTrabalho() : estado_(std::make_unique<nlohmann::json>(nlohmann::json::object())) {}
AreaTrabalho::~AreaTrabalho() = default;

base::Tarefa<void> AreaTrabalho::carregar() { return carregar(Store::instance()); }

base::Tarefa<void> AreaTrabalho::carregar(Store& store) {
  auto salvo = store.areaTrabalho();
  *estado_ = salvo && salvo->is_object() ? *salvo : nlohmann::json::object();
  notifyListeners();
  co_return;
}

std::string AreaTrabalho::chaveDoLayout() const {
  auto id = conversaAtual ? conversaAtual() : std::nullopt;
  return id && !id->empty() ? *id : kChaveAvulsa;
}

bool AreaTrabalho::paineisPermitidos() const {
  const bool codigo = modoCodigo && modoCodigo();
  const bool zu = modoZu && modoZu();
  return codigo && !zu;
}

} // namespace zerezi
