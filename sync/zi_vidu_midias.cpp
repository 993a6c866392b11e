// File endpoints of a server conversation.
#include <nlohmann/json.hpp>

#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

namespace {
std::optional<std::string> revisaoEsperada(const std::optional<std::int64_t>& revisao) {
  if (!revisao) return std::nullopt;
  return std::to_string(*revisao);
}
} // namespace

base::Tarefa<nlohmann::json> ZiVidu::attachFiles(std::string serverId, nlohmann::json files, std::string messageId,
                                                 std::string targetRole, std::optional<std::int64_t> revision) const {
  nlohmann::json corpo = {{"files", std::move(files)}};
  if (!messageId.empty()) corpo["message_id"] = messageId;
  corpo["target_role"] = targetRole;
  OpcoesDoEnvio o;
  o.body = &corpo;
  o.ifMatch = revisaoEsperada(revision);
  auto envio = _send("PUT", _url(caminhoCodificado({"conversations", serverId, "files"})), std::move(o));
  auto resposta = co_await std::move(envio);
  co_return resposta;
}

base::Tarefa<nlohmann::json> ZiVidu::deleteMedia(std::string serverId, nlohmann::json items,
                                                 std::optional<std::int64_t> revision) const {
  nlohmann::json corpo = {{"items", std::move(items)}};
  OpcoesDoEnvio o;
  o.body = &corpo;
  o.ifMatch = revisaoEsperada(revision);
  auto envio = _send("DELETE", _url(caminhoCodificado({"conversations", serverId, "media"})), std::move(o));
  auto resposta = co_await std::move(envio);
  co_return resposta;
}

} // namespace zerezi
