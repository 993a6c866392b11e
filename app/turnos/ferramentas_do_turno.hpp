#pragma once
// The turn's side of the model's tool calls: the executor the tool loop
// calls, its checks, and the tools and media kept at the end of a stream.
#include <string>
#include <vector>

#include "app/estado/familia.hpp"
#include "base/tarefa.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/pedido_ferramenta.hpp"
#include "data/registros/provider_profile.hpp"

namespace zerezi {

class FerramentasDoTurno : public FamiliaDoEstado<FerramentasDoTurno> {
public:
};

} // namespace zerezi
