#pragma once
// The tools a route offers its model.
#include <string>
#include <vector>

#include "app/estado/familia.hpp"
#include "base/tarefa.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/pedido_ferramenta.hpp"
#include "data/registros/provider_profile.hpp"

namespace zerezi {

class ListaDeFerramentas : public FamiliaDoEstado<ListaDeFerramentas> {
public:
  // The tools of a route, none when the turn does not use local tools; in
  // plan mode only the reading ones.
  std::vector<FerramentaSpec> _ferramentasDaRota(const ProviderProfile& perfil, const std::string& modelo,
                                                 const Conversation& conversa, bool modoPlano) const;
};

} // namespace zerezi
