// Pairings of this computer as a remote executor of another device.
#include <glib.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

namespace {

// Bodies go in writing order, as the service documents them.
base::Tarefa<nlohmann::json> pedir(const ZiVidu& z, std::string metodo, std::string endereco,
                                   std::optional<nlohmann::ordered_json> corpo = std::nullopt) {
  OpcoesDoEnvio o;
  if (corpo) o.corpoSerializado = corpo->dump();
  auto pedido = z._send(std::move(metodo), std::move(endereco), std::move(o));
  co_return co_await std::move(pedido);
}

} // namespace

base::Tarefa<nlohmann::json> ZiVidu::criarPareamentoDaFila(std::string conversationId, std::string deviceId) const {
  return pedir(*this, "POST", _url("/executor-pairings"),
               nlohmann::ordered_json{{"conversation_id", conversationId}, {"device_id", deviceId}});
}

// Pairing and task ids come from another device: one encoded segment each.
base::Tarefa<nlohmann::json> ZiVidu::aceitarPareamentoExecutor(std::string deviceId, std::string pairingId,
                                                               std::string secret) const {
  return pedir(*this, "POST", _url(caminhoCodificado({"executor-pairings", pairingId, "accept"})),
               nlohmann::ordered_json{{"device_id", deviceId}, {"secret", secret}});
}

base::Tarefa<nlohmann::json> ZiVidu::revogarPareamentoExecutor(std::string pairingId) const {
  return pedir(*this, "DELETE", _url(caminhoCodificado({"executor-pairings", pairingId})));
}

base::Tarefa<nlohmann::json> ZiVidu::estadoPareamentoExecutor(std::string pairingId) const {
  return pedir(*this, "GET", _url(caminhoCodificado({"executor-pairings", pairingId})));
}

base::Tarefa<nlohmann::json> ZiVidu::concluirTarefaExecutor(std::string ciphertext, bool failed, std::string nonce,
                                                            std::string pairingId, std::string proof,
                                                            std::string taskId) const {
  const std::string endereco = _url(caminhoCodificado({"executor-pairings", pairingId, "tasks", taskId, "complete"}));
  // A seal's base64url and a proof's hex need no escaping: the body is written
  // as it stands, sparing the loop a second pass over a large ciphertext.
  auto semEscape = [](std::string_view t) {
    return std::all_of(t.begin(), t.end(), [](char c) { return g_ascii_isalnum(c) || c == '-' || c == '_'; });
  };
  if (!semEscape(ciphertext) || !semEscape(nonce) || !semEscape(proof))
    return pedir(*this, "POST", endereco,
                 nlohmann::ordered_json{{"nonce", nonce}, {"ciphertext", ciphertext}, {"proof", proof}, {"failed", failed}});
  OpcoesDoEnvio o;
  o.corpoSerializado = "{\"nonce\":\"" + nonce + "\",\"ciphertext\":\"" + ciphertext + "\",\"proof\":\"" + proof +
                       "\",\"failed\":" + (failed ? "true" : "false") + "}";
  return _send("POST", endereco, std::move(o));
}

// The query is form-encoded by _url; the bucket goes as a decimal integer.
base::Tarefa<nlohmann::json> ZiVidu::tarefasDoExecutor(std::string pairingId, std::string deviceId,
                                                       std::int64_t bucket, std::string proof) const {
  return pedir(*this, "GET", _url(caminhoCodificado({"executor-pairings", pairingId, "tasks"}),
                                  Consulta{{"device_id", deviceId}, {"bucket", std::to_string(bucket)}, {"proof", proof}}));
}

} // namespace zerezi
