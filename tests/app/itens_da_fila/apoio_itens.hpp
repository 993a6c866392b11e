#pragma once
// A conversation whose queue is shared: a FilaRemota over a scripted service
// in memory (adds, edits, claims, finishes, pauses), the pairing's channel
// and content key, and this device as the executor or not.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "base/tarefa.hpp"
#include "core/filas/fila_remota.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "tests/app/turnos/apoio_turnos.hpp"

namespace teste {

// The service's side of one shared queue.
struct ServicoDaFila {
  nlohmann::json snapshot;
  std::vector<nlohmann::json> operacoes;

  nlohmann::json* item(const std::string& id) {
    for (auto& i : snapshot["items"]) {
      if (i.value("id", "") == id) return &i;
    }
    return nullptr;
  }

  nlohmann::json responder(const std::optional<nlohmann::json>& op) {
    if (!op) return snapshot;
    operacoes.push_back(*op);
    const std::string acao = op->value("action", "");
    nlohmann::json resposta = nlohmann::json::object();
    if (acao == "add" && !item(op->value("item_id", ""))) {
      nlohmann::json novo{{"id", (*op)["item_id"]}, {"state", "queued"}, {"payload", (*op)["payload"]}, {"version", 1}};
      if (op->contains("requirements")) novo["requirements"] = (*op)["requirements"];
      snapshot["items"].push_back(novo);
    } else if (acao == "edit") {
      if (auto* i = item(op->value("item_id", ""))) {
        (*i)["payload"] = (*op)["payload"];
        (*i)["version"] = i->value("version", 0) + 1;
      }
    } else if (acao == "claim") {
      if (auto* i = item(op->value("item_id", ""))) (*i)["state"] = "running";
      resposta["lease"] = "lease-1";
    } else if (acao == "finish") {
      if (auto* i = item(op->value("item_id", ""))) {
        (*i)["state"] = (*op)["state"];
        (*i)["result"] = (*op)["result"];
      }
    } else if (acao == "pause") {
      snapshot["paused"] = true;
    }
    snapshot["revision"] = snapshot.value("revision", 0) + 1;
    resposta["snapshot"] = snapshot;
    return resposta;
  }

  std::vector<nlohmann::json> operacoesDe(const std::string& acao) const {
    std::vector<nlohmann::json> r;
    for (const auto& o : operacoes) {
      if (o.value("action", "") == acao) r.push_back(o);
    }
    return r;
  }
};

// Plain functions, so no coroutine outlives a lambda it was started from.
inline base::Tarefa<nlohmann::json> responderDaFila(ServicoDaFila* s, std::optional<nlohmann::json> op) {
  co_return s->responder(op);
}
inline base::Tarefa<void> guardarDaFila(nlohmann::json) { co_return; }

// Over a turn fixture (`Base`), so plan tests can add the account service.
template <class Base>
class ItensSobre : public Base {
protected:
  static constexpr const char* kEste = "aparelho-este";
  static constexpr const char* kOutro = "aparelho-executor";
  static constexpr const char* kPareamento = "pair-0123456789abcdef0123456789abcdef";

  void SetUp() override {
    Base::SetUp();
    auto c = this->gravarConversa("Fila compartilhada", 1000);
    c.model = "m1";
    base::rodar(this->db->upsertConversation(c));
    usarConversa(c);
  }

  void TearDown() override {
    // Waiting shared items are not work of this device: the base would wait for them.
    if (this->estado) {
      filas().estadoFilas.limpar();
      filas().filas.clear();
    }
    Base::TearDown();
  }

  // The conversation whose queue is shared, with its pairing's keys.
  void usarConversa(zerezi::Conversation c) {
    conversa = std::move(c);
    id = conversa.id();
    auto& e = filas().estadoFilas;
    e.canaisDaFila[id] = zerezi::CanalDaFila{.expiraEm = 4'000'000'000, .id = kPareamento,
                                             .segredo = std::string(40, 's')};
    e.conteudos[kPareamento] = std::string(43, 'k');
    servico.snapshot = nullptr;
    compartilhar(false);
  }

  // A new record of the queue; the service keeps what it held.
  void compartilhar(bool executor) {
    if (servico.snapshot.is_null()) {
      servico.snapshot = {{"revision", 1},
                          {"protocol", 1},
                          {"conversation_id", "srv-" + id},
                          {"pairing_id", kPareamento},
                          {"executor_id", kOutro},
                          {"paused", false},
                          {"limit", 15},
                          {"supported_requirements", {zerezi::FilaRemota::kRequisitoDoPlano}},
                          {"items", nlohmann::json::array()}};
    }
    auto* s = &servico;
    remota = std::make_shared<zerezi::FilaRemota>(
        executor ? kOutro : kEste,
        [s](std::optional<nlohmann::json> op) { return responderDaFila(s, std::move(op)); },
        [](nlohmann::json j) { return guardarDaFila(std::move(j)); });
    remota->snapshot = servico.snapshot;
    remota->online = true;
    filas().estadoFilas.remotas[id] = remota;
  }

  // The service's queue changed by hand; this device sees it at once.
  void mudarNoServico(const std::function<void(nlohmann::json&)>& mudar) {
    mudar(servico.snapshot);
    servico.snapshot["revision"] = servico.snapshot.value("revision", 0) + 1;
    remota->snapshot = servico.snapshot;
  }

  zerezi::Message pedido(const std::string& texto, std::vector<zerezi::ContentPart> extra = {}) {
    std::vector<zerezi::ContentPart> partes;
    if (!texto.empty()) partes.push_back(zerezi::ContentPart::text(texto));
    for (auto& p : extra) partes.push_back(std::move(p));
    zerezi::Message m(zerezi::NucleoDoEstado::newId(), id, "user", std::move(partes), 1, 1);
    m.status = "queued";
    return m;
  }

  nlohmann::json selar(const zerezi::Message& m) { return base::rodar(filas()._selarItemDaFila(conversa, m)); }
  nlohmann::json abrirItem(const std::string& itemId, const nlohmann::json& payload) {
    return base::rodar(filas()._abrirItemDaFila(conversa, itemId, payload));
  }
  void aplicar() { base::rodar(filas()._aplicarFilaCompartilhada(id, remota)); }

  // Adds an item to the service straight, sealed by this device.
  void noServico(const zerezi::Message& m, const std::string& estado = "queued") {
    const auto payload = selar(m);
    mudarNoServico([&](nlohmann::json& s) {
      s["items"].push_back({{"id", m.id()}, {"state", estado}, {"payload", payload}, {"version", 1}});
    });
  }

  std::optional<zerezi::Message> local(const std::string& mensagemId) {
    for (auto& m : this->linhas(id)) {
      if (m.id() == mensagemId) return m;
    }
    return std::nullopt;
  }

  std::vector<std::string> idsDaFila() {
    std::vector<std::string> r;
    for (const auto& m : filas().filaDe(id)) r.push_back(m.id());
    return r;
  }

  zerezi::FilasDoEstado& filas() { return zerezi::filasDoEstado(*this->estado); }

  zerezi::Conversation conversa{"", "", "", "", "", 0, 0};
  std::string id;
  ServicoDaFila servico;
  std::shared_ptr<zerezi::FilaRemota> remota;
};

using ItensTeste = ItensSobre<TurnosTeste>;

} // namespace teste
