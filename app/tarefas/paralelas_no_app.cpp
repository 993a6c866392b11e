// Parallel requests of a paired device.
#include "app/estado/familias/paralelas_no_app.hpp"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

base::Tarefa<Tarefa> ParalelasNoApp::iniciarTarefaParalela(std::string, std::string, std::string,
                                                           std::function<base::Tarefa<void>()>) {
  throw std::runtime_error("parallel tasks are not wired yet");
  co_return Tarefa{};
}

nlohmann::ordered_json ParalelasNoApp::estadoParalelasDaConversa(const std::string&) const {
  return {{"ok", true}, {"tasks", nlohmann::ordered_json::array()}};
}

base::Tarefa<nlohmann::ordered_json> ParalelasNoApp::_atenderParalelaUmaVez(ZiVidu&, Canal, std::int64_t, std::string,
                                                                            std::string, Projeto, std::string,
                                                                            nlohmann::ordered_json, std::string) {
  co_return nlohmann::ordered_json{{"ok", false}, {"error", "operation_not_allowed"}};
}

} // namespace zerezi
