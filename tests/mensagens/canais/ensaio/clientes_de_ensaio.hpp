#pragma once
// Customers of the hand-trial service: a page it serves itself
// (GET /ensaio/cliente) where a person writes as a customer on any channel
// of the inbox; the message goes sealed to every registered device through
// the inbox queue, as the service delivers a channel's message. A device
// that registers gets the sample conversations and what was written so far.
// The same page sends the account's devices a push notice (POST
// /ensaio/aviso), on the event stream the service keeps open.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace ensaio {

class ClientesDeEnsaio {
public:
  // `contas`: the inbox's accounts ({id, canal, canal_nome}); `marca` goes
  // into every message id, so that another run's never repeat.
  ClientesDeEnsaio(fakes::ServicoDeConta& servico, nlohmann::json contas, std::string marca);

  // A customer message on `conta`, delivered now; answers the event sent.
  nlohmann::json escrever(const std::string& conta, const std::string& numero, const std::string& nome,
                          const std::string& texto, std::int64_t ts = 0);
  // A message kept for every device, as if it had come before the service
  // started; its id is the same at every start, so a device that comes
  // again does not get it twice.
  void semear(const std::string& conta, const std::string& numero, const std::string& nome, const std::string& texto,
              std::int64_t ts);

private:
  nlohmann::json evento(const std::string& id, const std::string& conta, const std::string& numero,
                        const std::string& nome, const std::string& texto, std::int64_t ts);
  void entregar(const std::string& aparelho, const nlohmann::json& evento);
  fakes::RespostaDoServico pagina(const std::string& aviso) const;
  fakes::RespostaDoServico receber(const fakes::PedidoAoServico& p);
  fakes::RespostaDoServico avisar(const fakes::PedidoAoServico& p);

  fakes::ServicoDeConta& servico_;
  nlohmann::json contas_;
  std::string marca_;
  std::int64_t proximo_ = 1;
  std::int64_t avisos_ = 1;
  std::int64_t sementes_ = 1;
  std::vector<nlohmann::json> historico_;
};

} // namespace ensaio
