// The executor channel: polled every 2 s once the device registered.
#include "app/estado/familias/canal_do_executor.hpp"

#include <nlohmann/json.hpp>

#include "data/preferencias/store.hpp"

namespace zerezi {

void CanalDoExecutor::_iniciarCanalExecutor() {}

base::Tarefa<void> CanalDoExecutor::_consultarCanalExecutor() { co_return; }

base::Tarefa<void> CanalDoExecutor::_executarTarefaDoCanal(ZiVidu&, Canal, nlohmann::ordered_json, std::string) {
  co_return;
}

bool CanalDoExecutor::contaViva(const std::string&) const { return false; }

} // namespace zerezi
