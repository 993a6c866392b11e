#pragma once
// The dictation controller, one for the process. For now it only knows
// whether the account's server offers speech-to-text.
#include <optional>
#include <string>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class ProviderProfile;

class Ditado : public base::Ouvivel {
public:
  static Ditado& instance();

  // Not set until the first answer of the server.
  std::optional<bool> servidorDisponivel;

  // Asks the server of `perfil` (its scheme, host and port, path /health)
  // with `chave`. Never fails: failures go to the debug output.
  base::Tarefa<void> conferirServidor(const ProviderProfile& perfil, std::string chave);

  // The /health address of a base address: same scheme, host and port.
  static std::string enderecoDaSaude(const std::string& baseUrl);
};

} // namespace zerezi
