// Usage, receipts and storage of the account.
#include <nlohmann/json.hpp>

#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

namespace {

base::Tarefa<nlohmann::json> pedir(const ZiVidu& z, std::string metodo, std::string endereco) {
  auto pedido = z._send(std::move(metodo), std::move(endereco));
  co_return co_await std::move(pedido);
}

} // namespace

// Both dates, or else `dias`, or else no query: one date alone says nothing.
base::Tarefa<nlohmann::json> ZiVidu::uso(std::optional<int> dias, std::optional<std::string> de,
                                         std::optional<std::string> ate) const {
  Consulta consulta;
  if (de && ate) {
    consulta["de"] = *de;
    consulta["ate"] = *ate;
  } else if (dias) {
    consulta["dias"] = std::to_string(*dias);
  }
  std::string endereco = _url("/usage", consulta.empty() ? std::nullopt : std::optional<Consulta>(consulta));
  auto envio = _send("GET", std::move(endereco));
  nlohmann::json resposta = co_await std::move(envio);
  co_return resposta;
}

// Ids from the service go in as one encoded segment each.
base::Tarefa<nlohmann::json> ZiVidu::usarRedefinicaoUso(std::string id) const {
  return pedir(*this, "POST", _url(caminhoCodificado({"usage", "resets", id, "redeem"})));
}

base::Tarefa<nlohmann::json> ZiVidu::creditos() const { return pedir(*this, "GET", _url("/creditos")); }

base::Tarefa<nlohmann::json> ZiVidu::pagamentos() const { return pedir(*this, "GET", _url("/payments")); }

base::Tarefa<nlohmann::json> ZiVidu::comprovante(std::string id) const {
  return pedir(*this, "GET", _url(caminhoCodificado({"payments", id, "comprovante"})));
}

base::Tarefa<nlohmann::json> ZiVidu::storage() const { return pedir(*this, "GET", _url("/storage")); }

base::Tarefa<void> ZiVidu::registrarUsoIaLocal(std::int64_t entrada, std::int64_t saida) const {
  const nlohmann::ordered_json corpo = {
      {"modo", "ia_local"}, {"entrada", entrada}, {"saida", saida}, {"chamadas", 1}, {"plataforma", "linux"}};
  OpcoesDoEnvio o;
  o.corpoSerializado = corpo.dump();
  auto pedido = _send("POST", _url("/uso-modo"), std::move(o));
  co_await std::move(pedido);
}

} // namespace zerezi
