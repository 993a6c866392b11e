#pragma once
// The staff charges route of the fake account service: GET
// /zu/admin/faturas?limite=N answers every account's stored charges, newest
// first, at most `limite`, with the currency and the received and pending
// totals the service sums (pending counts "pending" and "waiting"). Only
// the bearer keys of staff accounts are answered; any other caller gets
// 403. Every request stays in ServicoDeConta::pedidos().
#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

class FaturasAdminNaConta {
public:
  // `chavesDaEquipe`: the account keys of staff accounts.
  FaturasAdminNaConta(ServicoDeConta& servico, std::set<std::string> chavesDaEquipe);
  ~FaturasAdminNaConta();
  FaturasAdminNaConta(const FaturasAdminNaConta&) = delete;
  FaturasAdminNaConta& operator=(const FaturasAdminNaConta&) = delete;

  // Stores a charge as given; listed before the earlier ones.
  void cobranca(nlohmann::json cobranca);
  // The currency code the list is answered in ("BRL" until set).
  void moeda(std::string codigo);
  // Staff are answered this body as it stands instead of the stored charges.
  void respostaCrua(std::optional<std::string> corpo);
  // The next `vezes` requests from staff answer `status` with an error object.
  void falhar(unsigned status, int vezes = 1);
  // The next request from staff is answered after `atraso`, the loop kept free.
  void atrasarProxima(std::chrono::milliseconds atraso);

  // The `limite` of every request from staff, in order, as sent.
  std::vector<std::string> limitesPedidos() const;
  // Requests refused for a key that is not staff.
  int recusas() const;

  // Charges of every status, for a person trying the page.
  void exemplos();

  struct Estado;

private:
  std::shared_ptr<Estado> e_;
};

} // namespace fakes
