#pragma once
// The test models staff may grant, read from and changed on the account
// service. Every call builds its own client from the account signed in at
// that moment; signed out each fails with "Entre na sua conta Zerezi.".
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

namespace zerezi {

class AppState;

class FonteModelosTeste {
public:
  static FonteModelosTeste doServidor(AppState& estado);
  // GET the test-model list: the reply as sent.
  base::Tarefa<nlohmann::json> carregar() const;
  // The accounts matching `q`: a JSON array of the reply's "contas" objects
  // (anything else in it skipped; empty when it is missing).
  base::Tarefa<nlohmann::json> buscarContas(std::string q) const;
  // POST one change; the reply holds the whole list after it.
  base::Tarefa<nlohmann::json> alterar(nlohmann::json mudanca) const;

private:
  explicit FonteModelosTeste(AppState& estado) : estado_(&estado) {}
  AppState* estado_;
};

} // namespace zerezi
