#pragma once
// The test models staff may grant, read from the account service.
#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

namespace zerezi {

class AppState;

class FonteModelosTeste {
public:
  // Bound to the account service through a fresh client at every load.
  static FonteModelosTeste doServidor(AppState& estado);
  // GET the test-model list; signed out it fails with "Entre na sua conta Zerezi.".
  base::Tarefa<nlohmann::json> carregar() const;

private:
  explicit FonteModelosTeste(AppState& estado) : estado_(&estado) {}
  AppState* estado_;
};

} // namespace zerezi
