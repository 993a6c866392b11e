// The shared-chat service's actions on one room message: cancelling a prompt
// still waiting in the room's queue, reactions, pins, forwarding and
// deleting for everyone.
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "equipe/chat_compartilhado.hpp"
#include "data/registros/message.hpp"
#include "equipe/equipe_api.hpp"

namespace zerezi {

base::Tarefa<bool> ChatCompartilhado::cancelarPedido(Message) { co_return false; }
base::Tarefa<void> ChatCompartilhado::reagir(Message, std::string) { co_return; }
base::Tarefa<void> ChatCompartilhado::fixar(Message) { co_return; }
base::Tarefa<void> ChatCompartilhado::encaminhar(Message, std::string, std::string) { co_return; }
bool ChatCompartilhado::podeApagar(const Message&) const { return false; }
base::Tarefa<void> ChatCompartilhado::apagarParaTodos(Message) { co_return; }
base::Tarefa<void> ChatCompartilhado::_agir(Message, std::string, nlohmann::json, std::string,
                                            std::optional<std::string>) {
  co_return;
}

} // namespace zerezi
