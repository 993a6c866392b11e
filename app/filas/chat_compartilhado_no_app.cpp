// A team room's shared AI chat on this device: a member's prompt handed to
// the room, the room's request answered here when it is this device's turn,
// and the room's settings applied to the local conversation.
#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "base/fluxo.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

base::Tarefa<ResultadoEnvio> FilasDoEstado::_enviarCompartilhada(Conversation, std::string, std::vector<ContentPart>) {
  co_return ResultadoEnvio::indisponivel;
}

base::Tarefa<std::optional<Message>> FilasDoEstado::gerarPedidoCompartilhado(Conversation, Message) {
  co_return std::nullopt;
}

base::Tarefa<void> FilasDoEstado::ajustarConversaCompartilhada(std::string, std::optional<std::vector<std::string>>,
                                                               std::optional<std::string>, std::optional<std::string>,
                                                               std::optional<std::string>) {
  co_return;
}

} // namespace zerezi
