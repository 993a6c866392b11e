#pragma once
// Local AI: the local inference engine, the local API server and the phone
// bridge, started once in the main process.
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

class IaLocal {
public:
  // The provider id of the local engine's profile, which leaves the
  // provider list whenever the engine stops.
  static constexpr const char* kProvedor = "zerezi-local";

  static IaLocal& instance();

  // Once: working folder `ia_local` under the application-support folder,
  // its configuration read when present; later calls do nothing.
  void iniciar();
  // Stops the API server, the phone bridge and the engine, quietly.
  base::Tarefa<void> encerrar();

  bool iniciada() const { return iniciada_; }
  const std::string& pasta() const { return pasta_; }
  // The configuration file's text, empty when there is none.
  const std::string& configuracao() const { return configuracao_; }

private:
  bool iniciada_ = false;
  std::string pasta_;
  std::string configuracao_;
};

} // namespace zerezi
