// The tools a route offers.
#include "app/turnos/lista_de_ferramentas.hpp"

#include "app/estado/app_state.hpp"

namespace zerezi {

std::vector<FerramentaSpec> ListaDeFerramentas::_ferramentasDaRota(const ProviderProfile&, const std::string&,
                                                                   const Conversation&, bool) const {
  return {};
}

} // namespace zerezi
