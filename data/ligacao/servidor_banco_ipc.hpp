#pragma once
// The main process's end of the database link: a loopback TCP server that
// takes one request line per connection, runs the action and answers one
// reply line.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"
#include "data/ligacao/endpoint_banco_ipc.hpp"

typedef struct _GSocketService GSocketService;

namespace zerezi {

// Runs one action (`acao`, its `dados` object) on the database and gives its
// result; fails with the error whose text goes back to the child.
using ExecutarIpc = std::function<base::Tarefa<nlohmann::json>(std::string acao, nlohmann::json dados)>;

struct OpcoesDoServidorBancoIpc {
  // Longest request line accepted; rows of a whole conversation fit.
  std::size_t limiteDaLinha = 64u * 1024 * 1024;
  // How long a connection may take to send its line.
  std::chrono::milliseconds prazoDaLinha{20000};
};

class ServidorBancoIpc {
public:
  // Listens on 127.0.0.1 at a port the system picks, with a fresh token.
  static base::Tarefa<std::unique_ptr<ServidorBancoIpc>> iniciar(ExecutarIpc executar,
                                                                 OpcoesDoServidorBancoIpc opcoes = {});

  const EndpointBancoIpc& endpoint() const noexcept { return endpoint_; }

  // Stops taking connections; those being served finish on their own.
  base::Tarefa<void> fechar();

  ~ServidorBancoIpc();
  ServidorBancoIpc(const ServidorBancoIpc&) = delete;
  ServidorBancoIpc& operator=(const ServidorBancoIpc&) = delete;

  struct Estado;

private:
  ServidorBancoIpc() = default;
  void pararDeOuvir() noexcept;

  EndpointBancoIpc endpoint_;
  GSocketService* servico_ = nullptr;
  gulong assinatura_ = 0;
  std::shared_ptr<Estado>* estado_ = nullptr; // handed to the signal handler
};

} // namespace zerezi
