#pragma once
// The network state the account features read, and answers recovered from
// the service.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "app/estado/nucleo/familia.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

// Host and port probed to tell whether an address can be reached, or none.
std::optional<std::pair<std::string, int>> destinoDaSondaDeRede(const std::string& endereco);
// The second line of the notice of a conversation whose SSH server is not connected.
std::string detalheDaFalhaRemota(const std::optional<std::string>& motivo, bool religando);

class RedeDaConta : public FamiliaDoEstado<RedeDaConta> {
public:
  // When the last network failure happened (ms), or none.
  std::optional<std::int64_t> ultimaFalhaDeRede;
  void marcarFalhaDeRede();
  void marcarRedeOk();
  // True when the open conversation's failed last answer was replaced by its server copy.
  base::Tarefa<bool> recuperarDoServidor();
};

// The family inside the one state, for callers that include only this header.
RedeDaConta& redeDaConta(AppState& estado);
const RedeDaConta& redeDaConta(const AppState& estado);

} // namespace zerezi
