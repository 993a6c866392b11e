#include "app/desktop/remetente_do_turno.hpp"

namespace zerezi {

std::function<RemetenteDoAviso(const std::string&, const ProviderProfile*)>& remetenteDoAvisoDoTurno() {
  static std::function<RemetenteDoAviso(const std::string&, const ProviderProfile*)> f;
  return f;
}

} // namespace zerezi
