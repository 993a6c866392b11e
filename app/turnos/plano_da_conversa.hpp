#pragma once
// Plan mode of a conversation, scheduled-report commands typed in a chat,
// and delivering a result into another chat.
#include <string>
#include <vector>

#include "app/estado/familia.hpp"
#include "base/tarefa.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/pedido_ferramenta.hpp"
#include "data/registros/provider_profile.hpp"

namespace zerezi {

class PlanoDaConversa : public FamiliaDoEstado<PlanoDaConversa> {
public:
};

} // namespace zerezi
