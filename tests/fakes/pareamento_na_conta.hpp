#pragma once
// The pairing boxes on the fake account service: POST /v1/zu/pareamento
// stores {id, token} (409 "pairing_id_taken" for an id in use) and answers
// its `expira_em` in seconds; GET /v1/zu/pareamento/<id> answers {token} or
// 404 "pairing_not_found"; DELETE removes the box. Switches make the next
// answers fail the ways a real service does. Every request stays in
// ServicoDeConta::pedidos(); this one also counts any that carried a key.
#include <map>
#include <memory>
#include <string>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

class PareamentoNaConta {
public:
  explicit PareamentoNaConta(ServicoDeConta& servico);
  ~PareamentoNaConta();
  PareamentoNaConta(const PareamentoNaConta&) = delete;
  PareamentoNaConta& operator=(const PareamentoNaConta&) = delete;

  // The base address the rendezvous takes: the service's address and "/v1".
  std::string base() const;

  // The next `vezes` publications answer 409, with the service's error
  // object or with no body at all.
  void conflitar(int vezes, bool comCorpo = true);
  // The next `vezes` fetches answer 404 with an empty body, box or not.
  void naoEncontrar(int vezes);
  // Fetches of an existing box answer 200 without a token.
  void tokenVazio(bool vazio = true);
  // Boxes live this long at the service (seconds).
  void vida(long segundos);

  // Stored boxes, id → token.
  const std::map<std::string, std::string>& caixas() const;
  int publicacoes() const;
  int buscas() const;
  int apagamentos() const;
  // Requests that carried an Authorization or account-key header.
  int comChave() const;
  // The `expira_em` the last publication answered.
  long ultimaExpiracao() const;

  struct Estado;

private:
  std::shared_ptr<Estado> e_;
  std::string base_;
};

} // namespace fakes
