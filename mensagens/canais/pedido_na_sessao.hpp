#pragma once
// Requests of the channel screens, bound to the messaging session their
// flow captured when it began: once that account is gone the request fails
// with its state error instead of speaking for the next account.
#include <chrono>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"
#include "mensagens/estado/mensagens_api.hpp"

namespace zerezi::canais {

struct OpcoesDoPedido {
  std::chrono::milliseconds prazo = MensagensApi::prazoPadrao;
  std::optional<Consulta> query;
};

// `caminho` is under the messaging prefix and already encoded.
base::Tarefa<nlohmann::json> pedirNaSessao(SessaoDeMensagens sessao, std::string metodo, std::string caminho);
base::Tarefa<nlohmann::json> pedirNaSessao(SessaoDeMensagens sessao, std::string metodo, std::string caminho,
                                           nlohmann::json corpo, OpcoesDoPedido opcoes = {});

} // namespace zerezi::canais
