// Shared queue items: a prompt (or an approved plan) sealed and added to the
// shared queue, opened on every device, run by the executor and finished
// with a sealed result; a waiting item edited.
#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "base/fluxo.hpp"
#include "core/filas/fila_remota.hpp"
#include "core/memoria_projeto/plano_do_turno.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

base::Tarefa<ResultadoEnvio> FilasDoEstado::_enfileirarCompartilhada(Conversation, std::string,
                                                                     std::vector<ContentPart>) {
  co_return ResultadoEnvio::indisponivel;
}

base::Tarefa<ResultadoEnvio> FilasDoEstado::_enfileirarMensagemCompartilhada(Conversation, Message) {
  co_return ResultadoEnvio::indisponivel;
}

base::Tarefa<void> FilasDoEstado::_enfileirarPlanoCompartilhado(Conversation, PlanoDoTurno, std::optional<Message>,
                                                                std::string, std::string) {
  co_return;
}

base::Tarefa<nlohmann::json> FilasDoEstado::_selarItemDaFila(Conversation, Message) {
  co_return nlohmann::json::object();
}

base::Tarefa<nlohmann::json> FilasDoEstado::_abrirItemDaFila(Conversation, std::string, nlohmann::json) {
  co_return nlohmann::json::object();
}

base::Tarefa<bool> FilasDoEstado::_editarMensagemCompartilhada(std::string, std::string, std::string) {
  co_return false;
}

base::Tarefa<void> FilasDoEstado::_executarItemCompartilhado(Conversation, Message, std::shared_ptr<FilaRemota>) {
  co_return;
}

base::Tarefa<bool> FilasDoEstado::_materializarPlanoDaFila(Conversation, Message) { co_return false; }

bool FilasDoEstado::_leaseDoPlanoViva(const std::string&, const std::string&) const { return false; }

void FilasDoEstado::_conferirSuporteAoPlanoNaFila(const FilaRemota&) const {}

base::Tarefa<void> FilasDoEstado::_conferirFilaDoPlano(Conversation, std::shared_ptr<FilaRemota>) { co_return; }

base::Tarefa<std::shared_ptr<FilaRemota>> FilasDoEstado::_prepararFilaDoPlano(Conversation) { co_return nullptr; }

std::optional<std::string> FilasDoEstado::_segredoDoItem(const std::string&) const { return std::nullopt; }

} // namespace zerezi
