#pragma once
// The staff routes of the fake account service. They answer only the keys of
// staff accounts; any other key gets 403, whatever the client believes
// about its own account.
#include <memory>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

class EquipeFalsa {
public:
  // `chavesDaEquipe`: the account keys of staff accounts. `contas`: what the
  // account search answers to them.
  EquipeFalsa(ServicoDeConta& servico, std::set<std::string> chavesDaEquipe, nlohmann::json contas);

  // Staff requests refused so far.
  int recusas() const { return *recusas_; }

private:
  std::shared_ptr<int> recusas_ = std::make_shared<int>(0);
};

} // namespace fakes
