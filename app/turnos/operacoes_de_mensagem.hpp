#pragma once
// What the person does to a stored message: regenerate, edit and resend,
// delete, edit a block, rate.
#include <string>
#include <vector>

#include "app/estado/familia.hpp"
#include "base/tarefa.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/pedido_ferramenta.hpp"
#include "data/registros/provider_profile.hpp"

namespace zerezi {

class OperacoesDeMensagem : public FamiliaDoEstado<OperacoesDeMensagem> {
public:
};

} // namespace zerezi
