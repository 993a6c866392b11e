#include "app/estado/app_state.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "app/ciclo_de_vida/boot_privado.hpp"
#include "base/texto.hpp"
#include "core/tarefas/tarefas.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

AppState& NucleoDoEstado::instance() {
  static AppState* estado = new AppState(); // lives to the end of the process
  return *estado;
}

AppState::AppState() : AppState(Store::instance(), Db::instance()) {}

NucleoDoEstado::NucleoDoEstado(Store& s, Db& d) : store(s), db(d) {}

AppState::AppState(Store& s, Db& d) : NucleoDoEstado(s, d) {
  boot::entregarOStore(store);
  // Tasks belong to the accounts of this state's store from the start.
  Tarefas::instance().chaveDoDono = [this] { return store.chaveDoDonoDasTarefas(); };
  Tarefas::instance().contaLocal = [this] { return store.contaLocal(); };
}

AppState::~AppState() { boot::soltarGanchos(*this); }

std::string NucleoDoEstado::newId() {
  gchar* u = g_uuid_string_random();
  std::string id(u);
  g_free(u);
  return id;
}

std::int64_t NucleoDoEstado::nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t NucleoDoEstado::_agoraSeg() { return nowMs() / 1000; }

std::optional<std::int64_t> NucleoDoEstado::_num(const nlohmann::json* mapa, const std::vector<std::string>& chaves) {
  if (!mapa || !mapa->is_object()) return std::nullopt;
  for (const auto& k : chaves) {
    auto it = mapa->find(k);
    if (it == mapa->end() || !it->is_number()) continue;
    if (it->is_number_integer()) return it->get<std::int64_t>();
    double v = it->get<double>();
    if (!std::isfinite(v)) continue;
    return static_cast<std::int64_t>(v);
  }
  return std::nullopt;
}

bool NucleoDoEstado::mapaIgual(const nlohmann::json& a, const nlohmann::json& b) {
  if (!a.is_object() || !b.is_object() || a.size() != b.size()) return false;
  for (auto it = a.begin(); it != a.end(); ++it) {
    auto jt = b.find(it.key());
    if (jt == b.end() || *jt != it.value()) return false;
  }
  return true;
}

std::vector<Message> NucleoDoEstado::retratoComMensagemViva(const std::vector<Message>& mensagens,
                                                            const Message& viva) {
  std::vector<Message> r = mensagens;
  for (auto& m : r) {
    if (m.id() == viva.id()) {
      m = viva;
      return r;
    }
  }
  if (!r.empty() && r.back().role == "assistant") r.pop_back();
  r.push_back(viva);
  return r;
}

bool AppState::_algoAndando() const {
  for (const auto& [id, s] : sessoes) {
    if (s->gerando || s->finalizando) return true;
  }
  for (const auto& [id, fila] : filas) {
    if (_temFilaAndando(id)) return true;
  }
  return false;
}

nlohmann::json AppState::retratoParaVigia() const {
  std::int64_t cartoes = 0;
  for (const auto& m : messages) cartoes += static_cast<std::int64_t>(m.acoes.size());
  return {{"gerando", streaming()},
          {"mensagens", messages.size()},
          {"cartoes", cartoes},
          {"maior_tokens", maiorEstimativaDeTokens()},
          {"conversas", conversations.size()}};
}

} // namespace zerezi
