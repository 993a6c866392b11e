#pragma once
// The staff account routes of the fake account service: GET
// /zu/admin/users?q= lists the stored accounts ({data, paginacao}; only
// those whose name or address holds q, without regard to case), GET, POST
// and DELETE /zu/admin/aviso list, publish and take down the notices to
// everybody, and POST /zu/admin/usage-resets grants usage resets to every
// eligible account. Only the bearer keys of staff accounts are answered; any
// other caller gets 403. Every request stays in ServicoDeConta::pedidos().
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

class ContasAdminNaConta {
public:
  // `chavesDaEquipe`: the account keys of staff accounts.
  ContasAdminNaConta(ServicoDeConta& servico, std::set<std::string> chavesDaEquipe);
  ~ContasAdminNaConta();
  ContasAdminNaConta(const ContasAdminNaConta&) = delete;
  ContasAdminNaConta& operator=(const ContasAdminNaConta&) = delete;

  // Stores an account record as given, after the earlier ones.
  void conta(nlohmann::json conta);
  // `n` ordinary accounts with varied models, usage and presence.
  void muitasContas(std::size_t n);
  // A stored notice, as the list gives it.
  void aviso(nlohmann::json aviso);
  std::vector<nlohmann::json> avisos() const;

  // The next `vezes` requests to `rota` ("users", "aviso" or "usage-resets")
  // answer `status` with an error object whose message is `mensagem`.
  void falhar(const std::string& rota, unsigned status, std::string mensagem, int vezes = 1);
  // List requests whose q equals `q` are answered after `atraso`.
  void atrasarBusca(const std::string& q, std::chrono::milliseconds atraso);
  // What the gift route answers (by default {destinatarios: number of accounts}).
  void respostaDoPresente(nlohmann::json resposta);

  // The q of every account list request from staff, in order.
  std::vector<std::string> buscas() const;
  // The bodies of the notices and gifts received from staff, in order.
  std::vector<nlohmann::json> avisosRecebidos() const;
  std::vector<nlohmann::json> presentesRecebidos() const;
  // Requests refused for a key that is not staff.
  int recusas() const;

  // Accounts of every kind, notices sent, for a person trying the page.
  void exemplos();

  struct Estado;

private:
  std::shared_ptr<Estado> e_;
};

} // namespace fakes
