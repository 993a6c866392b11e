#pragma once
// The account's Google connection on the fake account service: GET
// /zu/google answers {conectado, escopos} (the granted scopes in one text,
// separated by blanks) from what the test set. Without a bearer key it
// answers 401 "nao_autorizado"; falhar() makes the next answers fail.
// Every request stays in ServicoDeConta::pedidos().
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

class GoogleNaConta {
public:
  // Serves GET /zu/google from now on, in place of the connection routes'
  // simpler answer when those were registered before.
  explicit GoogleNaConta(ServicoDeConta& servico);
  ~GoogleNaConta();
  GoogleNaConta(const GoogleNaConta&) = delete;
  GoogleNaConta& operator=(const GoogleNaConta&) = delete;

  // Connected with these scopes (none: not connected, no scopes answered).
  void conectar(std::vector<std::string> escopos);
  void desconectar();
  // The next `vezes` answers are `status` with an error object.
  void falhar(unsigned status, int vezes = 1);
  // Runs inside the handler, before the answer leaves (a test signs out there).
  void aoConsultar(std::function<void()> f);
  // GET /zu/google requests received so far, refused ones included.
  int consultas() const;

  struct Estado;

private:
  std::shared_ptr<Estado> e_;
};

} // namespace fakes
