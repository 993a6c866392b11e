// A paired device reviews the edits of a turn.
#include <nlohmann/json.hpp>

#include "app/estado/familias/canal_do_executor.hpp"
#include "core/projetos/projetos.hpp"

namespace zerezi {

base::Tarefa<nlohmann::ordered_json> CanalDoExecutor::_revisarPeloCanal(Projeto, std::string, nlohmann::ordered_json,
                                                                        std::function<bool()>) {
  co_return nlohmann::ordered_json{{"ok", false}, {"error", "operation_not_allowed"}};
}

} // namespace zerezi
