// Conversation endpoints of the account service.
#include <nlohmann/json.hpp>

#include "data/log_local.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

namespace {

std::optional<std::string> comoRevisao(std::optional<std::int64_t> revisao) {
  if (!revisao) return std::nullopt;
  return std::to_string(*revisao);
}

std::optional<std::string> idDoVinculo(const nlohmann::json& r) {
  auto it = r.find("conversation_id");
  if (it == r.end() || it->is_null()) return std::nullopt;
  std::string id = it->is_string() ? it->get<std::string>() : it->dump();
  if (id.empty()) return std::nullopt;
  return id;
}

} // namespace

// Ids from the service go in as one encoded segment each, so an id with "/"
// or ".." cannot reach another path.
base::Tarefa<ZuConversation> ZiVidu::get(std::string id) const {
  auto pedido = _send("GET", _url(caminhoCodificado({"conversations", id})));
  nlohmann::json r = co_await std::move(pedido);
  co_return ZuConversation::fromJson(r);
}

namespace {

// One PATCH of a server conversation with the expected revision.
base::Tarefa<ZuConversation> patchDaConversa(const ZiVidu& cliente, std::string id, nlohmann::json corpo,
                                             std::optional<std::int64_t> revisao) {
  OpcoesDoEnvio o;
  o.body = &corpo;
  o.ifMatch = comoRevisao(revisao);
  auto pedido = cliente._send("PATCH", cliente._url(caminhoCodificado({"conversations", id})), std::move(o));
  nlohmann::json r = co_await std::move(pedido);
  co_return ZuConversation::fromJson(r);
}

} // namespace

base::Tarefa<ZuConversation> ZiVidu::rename(std::string id, std::string titulo,
                                            std::optional<std::int64_t> revisao) const {
  return patchDaConversa(*this, std::move(id), nlohmann::json{{"title", titulo}}, revisao);
}

base::Tarefa<ZuConversation> ZiVidu::patchModel(std::string id, std::string model,
                                                std::optional<std::int64_t> revisao) const {
  return patchDaConversa(*this, std::move(id), nlohmann::json{{"model", model}}, revisao);
}

base::Tarefa<void> ZiVidu::delete_(std::string id, std::optional<std::int64_t> revisao) const {
  OpcoesDoEnvio o;
  o.ifMatch = comoRevisao(revisao);
  auto pedido = _send("DELETE", _url(caminhoCodificado({"conversations", id})), std::move(o));
  co_await std::move(pedido);
}

base::Tarefa<nlohmann::json> ZiVidu::compartilhar(std::string id) const {
  const nlohmann::json corpo = {{"aberto", true}};
  OpcoesDoEnvio o;
  o.body = &corpo;
  auto pedido = _send("POST", _url(caminhoCodificado({"conversations", id, "share"})), std::move(o));
  nlohmann::json r = co_await std::move(pedido);
  co_return r;
}

base::Tarefa<void> ZiVidu::descompartilhar(std::string id) const {
  auto pedido = _send("DELETE", _url(caminhoCodificado({"conversations", id, "share"})));
  co_await std::move(pedido);
}

base::Tarefa<std::optional<std::string>> ZiVidu::vinculoConfirmado(std::string localId) const {
  try {
    auto pedido = _send("GET", _url("/link", Consulta{{"client_id", localId}}));
    nlohmann::json r = co_await std::move(pedido);
    co_return idDoVinculo(r);
  } catch (const LlmException& e) {
    if (e.status() && *e.status() == 404) co_return std::nullopt;
    throw;
  }
}

base::Tarefa<std::optional<std::string>> ZiVidu::vinculo(std::string clientId) const {
  try {
    auto pedido = _send("GET", _url("/link", Consulta{{"client_id", clientId}}));
    nlohmann::json r = co_await std::move(pedido);
    co_return idDoVinculo(r);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    // No link answers 404; any other failure also reads as none, but is logged.
    if (statusDaFalha(std::current_exception()) != 404)
      LogLocal::instance().registrarFalha("vinculo_da_conversa_falhou");
    co_return std::nullopt;
  }
}

base::Tarefa<ZuAccount> ZiVidu::me() const {
  auto pedido = _send("GET", _url("/me"));
  nlohmann::json r = co_await std::move(pedido);
  co_return ZuAccount::fromJson(r);
}

} // namespace zerezi

namespace zerezi {

base::Tarefa<ZuPage> ZiVidu::list(std::string cursor) const {
  Consulta q{{"limit", "50"}};
  if (!cursor.empty()) q["cursor"] = cursor;
  auto pedido = _send("GET", _url("/conversations", q));
  nlohmann::json r = co_await std::move(pedido);
  co_return ZuPage::fromJson(r);
}

base::Tarefa<ZuConversation> ZiVidu::attachImages(std::string id, std::vector<std::string> images,
                                                  std::vector<bool> sensitive) const {
  nlohmann::json lista = nlohmann::json::array();
  for (std::size_t i = 0; i < images.size(); ++i) {
    lista.push_back({{"data", std::move(images[i])}, {"sensitive", i < sensitive.size() && sensitive[i]}});
  }
  const nlohmann::json corpo = {{"images", std::move(lista)}};
  OpcoesDoEnvio o;
  o.body = &corpo;
  auto pedido = _send("PUT", _url(caminhoCodificado({"conversations", id, "media"})), std::move(o));
  nlohmann::json r = co_await std::move(pedido);
  co_return ZuConversation::fromJson(r);
}

} // namespace zerezi
