// Prompt queues shared between the devices of the account. Queue requests
// are signed with the pairing secret so the service knows they come from a
// paired device.
#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/json_fora.hpp"
#include "rede/llm_exception.hpp"
#include "sync/canal_executor_crypto.hpp"
#include "sync/primitivas_cripto.hpp"
#include "sync/rotulos_da_fila.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

namespace {

base::Tarefa<nlohmann::json> comAparelho(const ZiVidu& z, std::string metodo, std::string endereco,
                                         std::string deviceId, std::optional<nlohmann::ordered_json> corpo = {}) {
  OpcoesDoEnvio o;
  o.cabecalhos = {{"X-Zerezi-Device", deviceId}};
  if (corpo) o.corpoSerializado = corpo->dump();
  auto pedido = z._send(std::move(metodo), std::move(endereco), std::move(o));
  co_return co_await std::move(pedido);
}

} // namespace

// The channel's proof: the queues and the executor share one pairing key.
std::string ZiVidu::_provaDaFila(std::string_view canonico, std::string_view segredo) {
  return CanalExecutorCrypto::prova(canonico, segredo);
}

// The queue id stands here as it is; only the path encodes it. The body is
// UTF-8 JSON: its digest is of the bytes sent, whatever they hold.
std::string ZiVidu::_canonicoDaFila(std::string_view metodo, std::string_view fila, std::string_view aparelho,
                                    std::string_view instante, std::string_view corpo) {
  std::string r(rotulos_da_fila::kItem);
  for (const std::string_view parte : {metodo, fila, aparelho, instante}) r.append(parte).push_back('|');
  return r + primitivas::hex(primitivas::sha256(corpo));
}

std::function<std::int64_t()>& ZiVidu::_relogioDaFila() {
  static std::function<std::int64_t()> relogio = [] { return std::int64_t(g_get_real_time() / 1000); };
  return relogio;
}

base::Tarefa<nlohmann::json> ZiVidu::_pedirFilaAssinada(std::string queueId, std::string deviceId,
                                                        std::string pairingId, std::string secret,
                                                        OpcoesDaFilaAssinada opcoes) const {
  const std::string metodo = opcoes.operacao ? "POST" : "GET";
  std::string corpo;
  if (opcoes.operacao) {
    auto codificar = json_fora::jsonEncodeFora(nlohmann::ordered_json(*opcoes.operacao));
    corpo = co_await std::move(codificar);
  }
  const std::string instante = std::to_string(_relogioDaFila()());
  const std::string canonico = _canonicoDaFila(metodo, queueId, deviceId, instante, corpo);

  std::string rota = opcoes.rota ? *opcoes.rota
                     : queueId.empty() ? std::string("/prompt-queues")
                                       : caminhoCodificado({"prompt-queues", queueId});
  OpcoesDoEnvio o;
  o.cabecalhos = {{"X-Zerezi-Device", deviceId},
                  {"X-Prompt-Queue-Pairing", pairingId},
                  {"X-Prompt-Queue-Timestamp", instante},
                  {"X-Prompt-Queue-Proof", _provaDaFila(canonico, secret)}};
  if (!opcoes.conhecidas.empty()) o.cabecalhos.emplace_back("X-Prompt-Queue-Known", nlohmann::json(opcoes.conhecidas).dump());
  // The body sent is byte for byte the one whose digest was signed.
  if (opcoes.operacao) o.corpoSerializado = std::move(corpo);
  auto pedido = _send(metodo, _url(rota, Consulta{{"device", deviceId}}), std::move(o));
  co_return co_await std::move(pedido);
}

base::Tarefa<nlohmann::json> ZiVidu::_pedirFilaAssinada(std::string queueId, std::string deviceId,
                                                        std::string pairingId, std::string secret) const {
  return _pedirFilaAssinada(std::move(queueId), std::move(deviceId), std::move(pairingId), std::move(secret),
                            OpcoesDaFilaAssinada());
}

base::Tarefa<nlohmann::json> ZiVidu::filasPrompts(std::string deviceId, std::string pairingId,
                                                  std::string secret) const {
  return _pedirFilaAssinada("", std::move(deviceId), std::move(pairingId), std::move(secret));
}

base::Tarefa<nlohmann::json> ZiVidu::filaPrompts(std::string queueId, std::string deviceId, std::string pairingId,
                                                 std::string secret, VersoesConhecidas conhecidas) const {
  OpcoesDaFilaAssinada o;
  o.conhecidas = std::move(conhecidas);
  return _pedirFilaAssinada(std::move(queueId), std::move(deviceId), std::move(pairingId), std::move(secret),
                            std::move(o));
}

base::Tarefa<nlohmann::json> ZiVidu::filaPrompts(std::string queueId, std::string deviceId, std::string pairingId,
                                                 std::string secret, nlohmann::json operacao,
                                                 VersoesConhecidas conhecidas) const {
  OpcoesDaFilaAssinada o;
  o.conhecidas = std::move(conhecidas);
  o.operacao = &operacao; // lives in this frame until the request ends
  auto pedido = _pedirFilaAssinada(std::move(queueId), std::move(deviceId), std::move(pairingId), std::move(secret),
                                   std::move(o));
  co_return co_await std::move(pedido);
}

// Binding ids come from another device: one encoded segment.
base::Tarefa<nlohmann::json> ZiVidu::vinculoDaFila(std::string bindingId, std::string deviceId) const {
  return comAparelho(*this, "GET", _url(caminhoCodificado({"prompt-queue-bindings", bindingId})), std::move(deviceId));
}

base::Tarefa<nlohmann::json> ZiVidu::aparelhosDaFila(std::string deviceId) const {
  return comAparelho(*this, "GET", _url("/prompt-queue-devices"), std::move(deviceId));
}

base::Tarefa<nlohmann::json> ZiVidu::chavesDaFila(std::string deviceId) const {
  return comAparelho(*this, "GET", _url("/prompt-queue-keys", Consulta{{"device", deviceId}}), deviceId);
}

base::Tarefa<nlohmann::json> ZiVidu::registrarChavePublicaDaFila(std::string deviceId, std::string publicKey) const {
  return comAparelho(*this, "POST", _url("/prompt-queue-devices"), deviceId,
                     nlohmann::ordered_json{{"device_id", deviceId}, {"public_key", publicKey}});
}

} // namespace zerezi
