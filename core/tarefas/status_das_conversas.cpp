#include "core/tarefas/status_das_conversas.hpp"

#include <glib.h>

#include "core/missoes/missoes_longas.hpp"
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
    for (const auto& m : MissoesLongas::instance().tudo()) {
      const bool espera = m.estado == EstadoMissaoLonga::pausada || m.estado == EstadoMissaoLonga::limiteAtingido ||
                          m.estado == EstadoMissaoLonga::aguardandoContinuacao;
      if (espera && !m.conversaId.empty() && tarefas.conversaVisivel(m.conversaId)) r.insert(m.conversaId);
    }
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

StatusNaLista StatusDasConversas::de(const std::string& id, TrabalhoNaLista w, bool precisa) const {
  if (w == TrabalhoNaLista::falhou && !falhasVistas.count(id)) return StatusNaLista::falhou;
  if (aguardando_.count(id)) return StatusNaLista::atencao;
  if (w == TrabalhoNaLista::rodando) return StatusNaLista::rodando;
  if (precisa && !precisamVistas.count(id)) return StatusNaLista::atencao;
  if (concluidasNaoVistas.count(id)) return StatusNaLista::concluido;
  return StatusNaLista::nenhum;
}

std::map<std::string, StatusNaLista> StatusDasConversas::todos(const std::map<std::string, TrabalhoNaLista>& trabalho,
                                                              const std::set<std::string>& precisam) const {
  std::set<std::string> ids(concluidasNaoVistas);
  for (const auto& [id, _] : trabalho) ids.insert(id);
  for (const auto& id : aguardando_) ids.insert(id);
  ids.insert(precisam.begin(), precisam.end());
  std::map<std::string, StatusNaLista> r;
  for (const auto& id : ids) {
    auto it = trabalho.find(id);
    const StatusNaLista s = de(id, it == trabalho.end() ? TrabalhoNaLista::parado : it->second, precisam.count(id) > 0);
    if (s != StatusNaLista::nenhum) r[id] = s;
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
  std::map<std::string, TrabalhoNaLista> novoTrabalho =
      trabalho_ ? trabalho_() : std::map<std::string, TrabalhoNaLista>{};
  std::set<std::string> precisam = conversasQuePrecisamDeVoce();
  const std::optional<std::string> atual = emFoco_ ? emFoco_() : std::nullopt;
  const bool mudou = observar(novoTrabalho, atual.value_or(""), precisam);
  std::map<std::string, StatusNaLista> novo = todos(novoTrabalho, precisam);
  const bool trabalhoMudou = novoTrabalho != trabalho;
  trabalho = std::move(novoTrabalho);
  precisam_ = std::move(precisam);
  if (!mudou && !trabalhoMudou && novo == estados) return;
  estados = std::move(novo);
  notifyListeners();
}

void StatusDasConversas::aoMudarEspera() {
  estados = todos(trabalho, precisam_);
  notifyListeners();
}

StatusDasConversas::MarcaDeEspera::MarcaDeEspera(StatusDasConversas& s, std::string id) : s_(s), id_(std::move(id)) {
  s_.aguardando_.insert(id_);
  s_.aoMudarEspera();
}

StatusDasConversas::MarcaDeEspera::~MarcaDeEspera() {
  auto it = s_.aguardando_.find(id_);
  if (it != s_.aguardando_.end()) s_.aguardando_.erase(it);
  try {
    s_.aoMudarEspera();
  } catch (...) {
    // A destructor must not throw; the next change recomputes anyway.
  }
}

} // namespace zerezi
