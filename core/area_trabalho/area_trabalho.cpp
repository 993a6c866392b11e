#include "core/area_trabalho/area_trabalho.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "data/preferencias/store.hpp"

namespace zerezi {

namespace area_trabalho {

std::size_t tetoDoMosaicoParaEspaco(int largura, int altura) {
  if (largura < kLarguraMinimaDoMosaico || altura < kAlturaMinimaDoMosaico) return 0;
  return altura >= kAlturaDoMosaicoCheio ? kTetoMaximoDoMosaico : 1;
}

} // namespace area_trabalho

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

bool AreaTrabalho::noMosaico(const std::string& id) const {
  return std::find(mosaico_.begin(), mosaico_.end(), id) != mosaico_.end();
}

bool AreaTrabalho::abrirNoMosaico(const std::string& id) {
  if (id.empty() || noMosaico(id) || mosaico_.size() >= teto_) return false;
  mosaico_.push_back(id);
  notifyListeners();
  return true;
}

void AreaTrabalho::ajustarTetoDoMosaico(std::size_t teto) {
  if (teto == teto_) return;
  teto_ = teto;
  if (mosaico_.size() > teto_) mosaico_.resize(teto_);
  notifyListeners();
}

void AreaTrabalho::fecharDoMosaico(const std::string& id) {
  auto it = std::find(mosaico_.begin(), mosaico_.end(), id);
  if (it == mosaico_.end()) return;
  mosaico_.erase(it);
  notifyListeners();
}

} // namespace zerezi
