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
  store_ = &store;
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

bool AreaTrabalho::painelPermitido(Painel painel) const {
  return area_trabalho::painelPermitido(painel, {.zu = modoZu && modoZu(), .codigo = modoCodigo && modoCodigo()});
}

std::optional<Painel> AreaTrabalho::lateralAberto() const {
  auto it = estado_->find(chaveDoLayout());
  if (it == estado_->end() || !it->is_object()) return std::nullopt;
  auto lateral = it->find("lateral");
  if (lateral == it->end() || !lateral->is_string()) return std::nullopt;
  auto p = area_trabalho::painelDoNome(lateral->get<std::string>());
  // A layout stored in code mode does not bring its project panel along.
  if (!p || !painelPermitido(*p)) return std::nullopt;
  return p;
}

bool AreaTrabalho::docaAberta() const {
  if (!painelPermitido(Painel::terminal)) return false;
  auto it = estado_->find(chaveDoLayout());
  if (it == estado_->end() || !it->is_object()) return false;
  auto doca = it->find("doca");
  return doca != it->end() && doca->is_boolean() && doca->get<bool>();
}

void AreaTrabalho::abrirPainelEm(Painel painel) {
  if (painel == Painel::terminal) {
    alternarDoca();
    return;
  }
  if (!painelPermitido(painel)) return;
  const bool fechar = lateralAberto() == painel;
  gravarLayout(chaveDoLayout(), "lateral", fechar ? nlohmann::json() : nlohmann::json(area_trabalho::nomeDoPainel(painel)));
}

void AreaTrabalho::mostrarPainelEm(Painel painel) {
  if (painel == Painel::terminal) {
    if (!docaAberta()) alternarDoca();
    return;
  }
  if (!painelPermitido(painel) || lateralAberto() == painel) return;
  gravarLayout(chaveDoLayout(), "lateral", area_trabalho::nomeDoPainel(painel));
}

void AreaTrabalho::alternarDoca() {
  if (!painelPermitido(Painel::terminal)) return;
  gravarLayout(chaveDoLayout(), "doca", !docaAberta());
}

void AreaTrabalho::gravarLayout(const std::string& chave, const char* campo, const nlohmann::json& valor) {
  auto& layout = (*estado_)[chave];
  if (!layout.is_object()) layout = nlohmann::json::object();
  if (valor.is_null()) layout.erase(campo);
  else layout[campo] = valor;
  if (store_) base::disparar(store_->setAreaTrabalho(*estado_), "gravar o layout da bancada");
  notifyListeners();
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
