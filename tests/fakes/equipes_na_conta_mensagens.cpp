// Routes of the stand-in team service; see equipes_na_conta_estado.hpp.
#include "tests/fakes/equipes_na_conta_estado.hpp"

namespace fakes {

std::optional<RespostaDoServico> EquipesNaConta::Estado::daMensagem(Pedido&) {
  return std::nullopt;
}

} // namespace fakes
