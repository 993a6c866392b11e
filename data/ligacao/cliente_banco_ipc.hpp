#pragma once
// A floating window's end of the database link: one connection per request.
#include <chrono>
#include <cstddef>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"
#include "data/ligacao/endpoint_banco_ipc.hpp"

namespace zerezi {

struct OpcoesDoClienteBancoIpc {
  std::chrono::milliseconds prazoDeConexao{5000};
  std::chrono::milliseconds prazoDaResposta{30000};
  std::size_t limiteDaLinha = 64u * 1024 * 1024;
};

class ClienteBancoIpc {
public:
  explicit ClienteBancoIpc(EndpointBancoIpc endpoint, OpcoesDoClienteBancoIpc opcoes = {})
      : endpoint_(std::move(endpoint)), opcoes_(opcoes) {}

  const EndpointBancoIpc& endpoint() const noexcept { return endpoint_; }

  // Sends one action and returns the reply's `resultado`. A refusal of the
  // main process fails with ErroDoBanco "Escritor principal recusou <acao>:
  // <erro>"; a link failure with std::runtime_error. Null `dados` goes as {}.
  base::Tarefa<nlohmann::json> executar(std::string acao, nlohmann::json dados);
  base::Tarefa<nlohmann::json> executar(std::string acao);

private:
  EndpointBancoIpc endpoint_;
  OpcoesDoClienteBancoIpc opcoes_;
};

} // namespace zerezi
