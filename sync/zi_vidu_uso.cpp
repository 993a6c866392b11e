// Usage of the account.
#include <nlohmann/json.hpp>

#include "llm/llm_exception.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

base::Tarefa<nlohmann::json> ZiVidu::uso(std::optional<int> dias, std::optional<std::string> de,
                                         std::optional<std::string> ate) const {
  Consulta consulta;
  if (dias) {
    consulta["dias"] = std::to_string(*dias);
  } else if (de && ate) {
    consulta["de"] = *de;
    consulta["ate"] = *ate;
  }
  std::string endereco = _url("/usage", consulta.empty() ? std::nullopt : std::optional<Consulta>(consulta));
  auto envio = _send("GET", std::move(endereco));
  nlohmann::json resposta = co_await std::move(envio);
  co_return resposta;
}

} // namespace zerezi
