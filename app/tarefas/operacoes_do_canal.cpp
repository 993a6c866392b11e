// A paired device's operations on a project's state, a plan, a task or a mission.
#include <nlohmann/json.hpp>

#include "app/estado/familias/canal_do_executor.hpp"
#include "core/projetos/projetos.hpp"
#include "data/registros/conversation.hpp"

namespace zerezi {

namespace {
nlohmann::ordered_json naoPermitida() { return {{"ok", false}, {"error", "operation_not_allowed"}}; }
} // namespace

base::Tarefa<nlohmann::ordered_json> CanalDoExecutor::_executarPlanoDoCanal(Conversation, nlohmann::ordered_json) {
  co_return naoPermitida();
}

base::Tarefa<nlohmann::ordered_json> CanalDoExecutor::_estadoProjetoDoCanal(Projeto, std::string, ClienteSsh*) {
  co_return naoPermitida();
}

base::Tarefa<nlohmann::ordered_json> CanalDoExecutor::_controlarTarefaDoCanal(std::string, std::string, std::string) {
  co_return naoPermitida();
}

base::Tarefa<nlohmann::ordered_json> CanalDoExecutor::_controlarMissaoDoCanal(std::string, std::string, std::string) {
  co_return naoPermitida();
}

} // namespace zerezi
