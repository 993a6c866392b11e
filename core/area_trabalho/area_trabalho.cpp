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

AreaTrabalho::AreaTrabalho() = default;
AreaTrabalho::~AreaTrabalho() = default;

namespace {

double tamanhoLido(const nlohmann::json& o, const char* campo, double padrao, double minimo, double maximo) {
  auto it = o.find(campo);
  // A value that is not a number is read as missing.
  const double v = it != o.end() && it->is_number() ? it->get<double>() : padrao;
  return std::clamp(v, minimo, maximo);
}

LayoutConversa layoutLido(const nlohmann::json& o) {
  LayoutConversa l;
  auto booleano = [&](const char* campo) {
    auto it = o.find(campo);
    return it != o.end() && it->is_boolean() && it->get<bool>();
  };
  l.doca = booleano("doca");
  l.painel = booleano("painel");
  auto qual = o.find("qual");
  if (qual != o.end() && qual->is_string())
    if (auto p = area_trabalho::painelDoNome(qual->get<std::string>())) l.qual = *p;
  // The first stored form named the open side panel under "lateral".
  auto lateral = o.find("lateral");
  if (lateral != o.end() && lateral->is_string())
    if (auto p = area_trabalho::painelDoNome(lateral->get<std::string>())) {
      l.qual = *p;
      l.painel = true;
    }
  return l;
}

} // namespace

base::Tarefa<void> AreaTrabalho::carregar(Store& store) {
  store_.usar(store);
  auto salvo = store.areaTrabalho();
  if (!salvo || !salvo->is_object()) co_return;
  using namespace area_trabalho;
  altura_ = tamanhoLido(*salvo, "altura", kAlturaDaDocaPadrao, kAlturaDaDocaMinima, kAlturaDaDocaMaxima);
  largura_ = tamanhoLido(*salvo, "largura", kLarguraDoPainelPadrao, kLarguraDoPainelMinima, kLarguraDoPainelMaxima);
  larguraExplorador_ = tamanhoLido(*salvo, "larguraExplorador", kLarguraDoExploradorPadrao,
                                   kLarguraDoExploradorMinima, kLarguraDoExploradorMaxima);
  auto por = salvo->find("porConversa");
  if (por == salvo->end()) {
    // The first stored form kept the layouts at the top level.
    for (auto it = salvo->begin(); it != salvo->end(); ++it)
      if (it->is_object() && (it->contains("lateral") || it->contains("doca"))) porConversa_[it.key()] = layoutLido(*it);
  } else if (por->is_object()) {
    for (auto it = por->begin(); it != por->end(); ++it)
      if (it->is_object()) porConversa_[it.key()] = layoutLido(*it);
  }
  notifyListeners();
  co_return;
}

nlohmann::json AreaTrabalho::paraGravar() const {
  nlohmann::json por = nlohmann::json::object();
  for (const auto& [chave, l] : porConversa_)
    por[chave] = {{"doca", l.doca}, {"painel", l.painel}, {"qual", area_trabalho::nomeDoPainel(l.qual)}};
  return {{"altura", altura_}, {"largura", largura_}, {"larguraExplorador", larguraExplorador_}, {"porConversa", por}};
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

LayoutConversa AreaTrabalho::layoutAtual() const {
  auto it = porConversa_.find(chaveDoLayout());
  return it == porConversa_.end() ? LayoutConversa{} : it->second;
}

LayoutConversa& AreaTrabalho::atual() { return porConversa_[chaveDoLayout()]; }

std::optional<Painel> AreaTrabalho::lateralAberto() const {
  const LayoutConversa l = layoutAtual();
  // A layout stored in code mode does not bring its project panel along.
  if (!l.painel || !painelPermitido(l.qual)) return std::nullopt;
  return l.qual;
}

bool AreaTrabalho::docaAberta() const { return painelPermitido(Painel::terminal) && layoutAtual().doca; }

void AreaTrabalho::abrirPainelEm(Painel painel) {
  if (painel == Painel::terminal) {
    alternarDoca();
    return;
  }
  if (!painelPermitido(painel)) return;
  LayoutConversa& l = atual();
  if (l.painel && l.qual == painel) {
    l.painel = false;
  } else {
    l.qual = painel;
    l.painel = true;
  }
  gravar();
}

void AreaTrabalho::mostrarPainelEm(Painel painel) {
  if (painel == Painel::terminal) {
    if (!docaAberta()) alternarDoca();
    return;
  }
  if (!painelPermitido(painel) || lateralAberto() == painel) return;
  LayoutConversa& l = atual();
  l.qual = painel;
  l.painel = true;
  gravar();
}

void AreaTrabalho::alternarDoca() {
  if (!painelPermitido(Painel::terminal)) return;
  LayoutConversa& l = atual();
  l.doca = !l.doca;
  gravar();
}

void AreaTrabalho::redimensionarPainel(double dx) {
  using namespace area_trabalho;
  largura_ = std::clamp(largura_ - dx, kLarguraDoPainelMinima, kLarguraDoPainelMaxima);
  gravar();
}

void AreaTrabalho::redimensionarDoca(double dy) {
  using namespace area_trabalho;
  altura_ = std::clamp(altura_ - dy, kAlturaDaDocaMinima, kAlturaDaDocaMaxima);
  gravar();
}

void AreaTrabalho::redimensionarExplorador(double dx) {
  using namespace area_trabalho;
  larguraExplorador_ = std::clamp(larguraExplorador_ + dx, kLarguraDoExploradorMinima, kLarguraDoExploradorMaxima);
  gravar();
}

void AreaTrabalho::descartar(const std::string& id) {
  fecharDoMosaico(id);
  if (porConversa_.erase(id)) gravar();
}

void AreaTrabalho::gravar() {
  // Before the layout is read there is nothing of the person's to keep.
  if (store_.entregue()) base::disparar(store_->setAreaTrabalho(paraGravar()), "gravar o layout da bancada");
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
