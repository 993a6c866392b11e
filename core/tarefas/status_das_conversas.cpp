#include "core/tarefas/status_das_conversas.hpp"

#include <glib.h>

#include "core/tarefas/tarefas.hpp"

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

StatusDasConversas::~StatusDasConversas() {
  pararDeVigiar();
  if (releitura_) g_source_remove(releitura_);
}

std::set<std::string> conversasQuePrecisamDeVoce() {
  std::set<std::string> r;
  try {
    const Tarefas& tarefas = Tarefas::instance();
    for (const auto& t : tarefas.lista)
      if (t.estado == EstadoTarefa::pausada && !t.conversaId.empty() && tarefas.pertenceAContaAtual(t))
        r.insert(t.conversaId);
    // Missions join here once they can be paused.
  } catch (...) {
  }
  return r;
}

bool StatusDasConversas::observar(const std::map<std::string, TrabalhoNaLista>& trabalho, const std::string& atual,
                                  const std::set<std::string>& precisam) {
  bool mudou = false;
  auto tirar = [&](std::set<std::string>& c, const std::string& id) { mudou = c.erase(id) > 0 || mudou; };
  auto por = [&](std::set<std::string>& c, const std::string& id) { mudou = c.insert(id).second || mudou; };
  std::set<std::string> ids;
  for (const auto& [id, _] : trabalhoAnterior) ids.insert(id);
  for (const auto& [id, _] : trabalho) ids.insert(id);
  for (const auto& id : ids) {
    auto a = trabalhoAnterior.find(id);
    auto n = trabalho.find(id);
    const TrabalhoNaLista antes = a == trabalhoAnterior.end() ? TrabalhoNaLista::parado : a->second;
    const TrabalhoNaLista agora = n == trabalho.end() ? TrabalhoNaLista::parado : n->second;
    if (agora == TrabalhoNaLista::rodando) {
      tirar(concluidasNaoVistas, id);
      tirar(falhasVistas, id);
      tirar(precisamVistas, id);
    }
    // Running to failed is a failure, not an end.
    if (antes == TrabalhoNaLista::rodando && agora == TrabalhoNaLista::parado && id != atual)
      por(concluidasNaoVistas, id);
    if (agora != TrabalhoNaLista::falhou) tirar(falhasVistas, id);
  }
  for (auto it = precisamVistas.begin(); it != precisamVistas.end();) {
    if (precisam.count(*it)) {
      ++it;
    } else {
      it = precisamVistas.erase(it);
      mudou = true;
    }
  }
  if (!atual.empty()) {
    tirar(concluidasNaoVistas, atual);
    if (auto it = trabalho.find(atual); it != trabalho.end() && it->second == TrabalhoNaLista::falhou)
      por(falhasVistas, atual);
    if (precisam.count(atual)) por(precisamVistas, atual);
  }
  trabalhoAnterior.clear();
  for (const auto& [id, t] : trabalho)
    if (t != TrabalhoNaLista::parado) trabalhoAnterior[id] = t;
  return mudou;
}

std::map<std::string, StatusDaConversa> StatusDasConversas::todos(
    const std::map<std::string, TrabalhoNaLista>& trabalho, const std::set<std::string>& precisam) const {
  std::set<std::string> ids(concluidasNaoVistas);
  for (const auto& [id, _] : trabalho) ids.insert(id);
  for (const auto& id : aguardando_) ids.insert(id);
  ids.insert(precisam.begin(), precisam.end());
  std::map<std::string, StatusDaConversa> r;
  for (const auto& id : ids) {
    auto it = trabalho.find(id);
    const std::optional<TrabalhoNaLista> w = it == trabalho.end() ? std::nullopt : std::optional(it->second);
    if (w == TrabalhoNaLista::falhou && !falhasVistas.count(id))
      r[id] = StatusDaConversa::falhou;
    else if (aguardando_.count(id))
      r[id] = StatusDaConversa::aguardando;
    else if (w == TrabalhoNaLista::rodando)
      r[id] = StatusDaConversa::rodando;
    else if (precisam.count(id) && !precisamVistas.count(id))
      r[id] = StatusDaConversa::aguardando;
    else if (concluidasNaoVistas.count(id))
      r[id] = StatusDaConversa::parado;
  }
  return r;
}

void StatusDasConversas::agendarReleitura() {
  if (releitura_) return;
  releitura_ = g_idle_add(
      [](gpointer d) -> gboolean {
        auto* s = static_cast<StatusDasConversas*>(d);
        s->releitura_ = 0;
        try {
          s->recalcular();
        } catch (...) {
        }
        return G_SOURCE_REMOVE;
      },
      this);
}

void StatusDasConversas::vigiar(std::vector<base::Ouvivel*> fontes, EmFoco emFoco, TrabalhoPorConversa trabalho) {
  pararDeVigiar();
  emFoco_ = std::move(emFoco);
  trabalho_ = std::move(trabalho);
  for (auto* f : fontes) {
    if (!f) continue;
    inscricoes_.emplace_back(f, f->adicionarOuvinte([this] { agendarReleitura(); }));
  }
  agendarReleitura();
}

void StatusDasConversas::pararDeVigiar() {
  for (auto& [fonte, id] : inscricoes_) fonte->removerOuvinte(id);
  inscricoes_.clear();
}

void StatusDasConversas::recalcular() {
  const std::map<std::string, TrabalhoNaLista> trabalho = trabalho_ ? trabalho_() : std::map<std::string, TrabalhoNaLista>{};
  const std::set<std::string> precisam = conversasQuePrecisamDeVoce();
  const std::optional<std::string> atual = emFoco_ ? emFoco_() : std::nullopt;
  observar(trabalho, atual.value_or(""), precisam);
  std::map<std::string, StatusDaConversa> novo = todos(trabalho, precisam);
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
