#pragma once
// One account's sheet as the account service answers staff: GET
// /zu/admin/users/<id> gives the stored record, POST /zu/admin/users/<id>
// {acao, valor, ...} changes it as the service would (credits added, labels,
// suspension, free use, exemption, the coding model ...). Only the bearer
// keys of staff accounts are answered; any other caller gets 403. Exact
// routes registered for the record's lists win over these.
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

class FichaAdminNaConta {
public:
  // `chavesDaEquipe`: the account keys of staff accounts.
  FichaAdminNaConta(ServicoDeConta& servico, std::set<std::string> chavesDaEquipe);
  ~FichaAdminNaConta();
  FichaAdminNaConta(const FichaAdminNaConta&) = delete;
  FichaAdminNaConta& operator=(const FichaAdminNaConta&) = delete;

  // Stores the record under its "id" (replacing one with the same id).
  void conta(nlohmann::json registro);
  // The stored record as the adjustments left it; null when unknown.
  nlohmann::json registro(const std::string& id) const;

  // The next adjustment answers `status` with an error object of `mensagem`
  // and changes nothing.
  void recusarProximoAjuste(unsigned status, std::string mensagem);
  // The next `vezes` record reads answer 500.
  void falharLeituras(int vezes = 1);
  // The next record reads are answered after these delays, in order (the
  // loop kept free), so that reads can answer out of order.
  void atrasarLeituras(std::vector<std::chrono::milliseconds> atrasos);

  struct Ajuste {
    std::string id;
    nlohmann::json corpo; // exactly as received
  };
  // Adjustments received from staff, in order (refused ones too).
  std::vector<Ajuste> ajustes() const;
  // Record reads received from staff.
  int leituras() const;
  // Requests refused for a key that is not staff.
  int recusas() const;

  // Accounts of every kind, for a person trying the sheet.
  void exemplos();

  struct Estado;

private:
  std::shared_ptr<Estado> e_;
};

} // namespace fakes
