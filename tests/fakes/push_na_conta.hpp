#pragma once
// The account's push routes on the fake account service: POST /zu/push/evento
// takes a notice for the account's other devices and POST|DELETE
// /zu/push/aparelho a device's registration. A request needs the bearer key
// (else 401 "nao_autorizado") and the header X-Zerezi-Conta-Avisos with the
// confirmed account the test expects (else 403 "conta_nao_confirmada").
// Every request stays in ServicoDeConta::pedidos().
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

class PushNaConta {
public:
  static constexpr const char* kChave = "chave-da-conta";

  // `contaConfirmada`: the 16 hex digits the header must carry.
  PushNaConta(ServicoDeConta& servico, std::string contaConfirmada, std::string chave = kChave);
  ~PushNaConta();
  PushNaConta(const PushNaConta&) = delete;
  PushNaConta& operator=(const PushNaConta&) = delete;

  // The bodies of the events accepted, in order.
  std::vector<nlohmann::json> eventos() const;
  // The requests refused, with their status.
  std::vector<unsigned> recusas() const;
  // Called with each event accepted, as the service hands it on to the
  // account's devices.
  void aoReceber(std::function<void(const nlohmann::json&)> ouvinte);

private:
  struct Estado;
  std::shared_ptr<Estado> e_;
};

} // namespace fakes
