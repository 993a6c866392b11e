#pragma once
// The engines of a turn: the system prompt of each route, the engine's
// correction and its reserve, the reasoning levels of each model.
#include <string>
#include <vector>

#include "app/estado/familia.hpp"
#include "base/tarefa.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/pedido_ferramenta.hpp"
#include "data/registros/provider_profile.hpp"

namespace zerezi {

class RotasDoMotor : public FamiliaDoEstado<RotasDoMotor> {
public:
  // The system prompt a route sends, assembled from its fixed blocks.
  base::Tarefa<std::string> _systemPromptDoTurno(Conversation conversa, ProviderProfile perfil, std::string modelo,
                                                 bool modoPlano);
};

} // namespace zerezi
