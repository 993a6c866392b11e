#pragma once
// What every staff route of the fake account service shares: it answers only
// the bearer keys of staff accounts, refuses the rest with 403 and counts
// them, and speaks failures as the service's error object.
#include <chrono>
#include <optional>
#include <set>
#include <string>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

// An error object as the account service sends one.
RespostaDoServico erroDaConta(unsigned status, const std::string& mensagem);

// A base for a staff fake's state.
struct EquipeNaConta {
  std::set<std::string> chaves; // the account keys of staff accounts
  int recusas = 0;              // requests refused for a key that is not staff

  // Whether `p` carries a staff key; a refusal is counted otherwise.
  bool daEquipe(const PedidoAoServico& p);
  static RespostaDoServico erro(unsigned status, const std::string& mensagem) {
    return erroDaConta(status, mensagem);
  }
};

// What a test plans for a staff route: the next `vezes` requests from staff
// fail with `status`, and the next one waits `atraso`, the loop kept free.
struct FalhasPlanejadas {
  unsigned status = 0;
  int vezes = 0;
  std::chrono::milliseconds atraso{0};

  void falhar(unsigned s, int n) {
    status = s;
    vezes = n;
  }
  // Takes this request's delay into `atrasoDesta`; a failure still due is the
  // answer, `mensagem` in an error object, after that delay.
  std::optional<RespostaDoServico> proxima(const std::string& mensagem, std::chrono::milliseconds& atrasoDesta);
};

} // namespace fakes
