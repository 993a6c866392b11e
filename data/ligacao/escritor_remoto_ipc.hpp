#pragma once
// A reader's writes, sent to the main process over the database link.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "data/banco/db.hpp"
#include "data/ligacao/cliente_banco_ipc.hpp"

namespace zerezi {

class EscritorRemotoIpc final : public EscritorRemoto {
public:
  explicit EscritorRemotoIpc(EndpointBancoIpc endpoint, OpcoesDoClienteBancoIpc opcoes = {})
      : cliente_(std::move(endpoint), opcoes) {}

  base::Tarefa<nlohmann::json> enviar(std::string acao, nlohmann::json dados) override;

private:
  ClienteBancoIpc cliente_;
};

} // namespace zerezi
