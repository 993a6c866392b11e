#include "core/tarefas/status_das_conversas.hpp"

namespace zerezi {

namespace {
const base::ChaveDeZona<std::string> chaveDaConversa;
} // namespace

std::shared_ptr<const base::Zona> StatusDasConversas::zonaDaConversa(std::string id) {
  return chaveDaConversa.com(std::move(id));
}

std::optional<std::string> StatusDasConversas::conversaDaZona() {
  const std::string* id = chaveDaConversa.ler();
  if (!id || id->empty()) return std::nullopt;
  return *id;
}

StatusDasConversas& StatusDasConversas::instance() {
  static StatusDasConversas s;
  return s;
}

StatusDasConversas::~StatusDasConversas() { pararDeVigiar(); }

void StatusDasConversas::vigiar(std::vector<base::Ouvivel*> fontes, EmFoco emFoco, TrabalhoPorConversa trabalho) {
  pararDeVigiar();
  emFoco_ = std::move(emFoco);
  trabalho_ = std::move(trabalho);
  for (auto* f : fontes) {
    if (!f) continue;
    inscricoes_.emplace_back(f, f->adicionarOuvinte([this] { recalcular(); }));
  }
  recalcular();
}

void StatusDasConversas::pararDeVigiar() {
  for (auto& [fonte, id] : inscricoes_) fonte->removerOuvinte(id);
  inscricoes_.clear();
}

void StatusDasConversas::recalcular() {
  std::map<std::string, StatusDaConversa> novo;
  if (trabalho_) {
    for (const auto& [id, t] : trabalho_()) {
      novo[id] = t == TrabalhoNaLista::rodando  ? StatusDaConversa::rodando
                 : t == TrabalhoNaLista::falhou ? StatusDaConversa::falhou
                                                : StatusDaConversa::parado;
    }
  }
  for (const auto& id : aguardando_) novo[id] = StatusDaConversa::aguardando;
  if (novo == estados) return;
  estados = std::move(novo);
  notifyListeners();
}

StatusDasConversas::MarcaDeEspera::MarcaDeEspera(StatusDasConversas& s, std::string id) : s_(s), id_(std::move(id)) {
  s_.aguardando_.insert(id_);
  s_.estados[id_] = StatusDaConversa::aguardando;
  s_.notifyListeners();
}

StatusDasConversas::MarcaDeEspera::~MarcaDeEspera() {
  auto it = s_.aguardando_.find(id_);
  if (it != s_.aguardando_.end()) s_.aguardando_.erase(it);
  // Recomputed from the work map, then told even when nothing else changed.
  try {
    auto antes = s_.estados;
    s_.recalcular();
    if (s_.estados == antes) s_.notifyListeners();
  } catch (...) {
    // A destructor must not throw; the next change recomputes anyway.
  }
}

} // namespace zerezi
