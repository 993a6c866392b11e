// Parallel requests of a paired device.
#include "app/estado/familias/paralelas_no_app.hpp"

#include <nlohmann/json.hpp>

#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

base::Tarefa<nlohmann::ordered_json> ParalelasNoApp::_atenderParalelaUmaVez(ZiVidu&, Canal, std::int64_t, std::string,
                                                                            std::string, Projeto, std::string,
                                                                            nlohmann::ordered_json, std::string) {
  co_return nlohmann::ordered_json{{"ok", false}, {"error", "operation_not_allowed"}};
}

} // namespace zerezi
