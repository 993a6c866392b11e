#include "ui/modelos_teste_admin_page/fonte_modelos_teste.hpp"

#include <stdexcept>

#include <nlohmann/json.hpp>

namespace zerezi {

FonteModelosTeste FonteModelosTeste::doServidor(AppState& estado) { return FonteModelosTeste(estado); }

base::Tarefa<nlohmann::json> FonteModelosTeste::carregar() const {
  throw std::runtime_error("indisponível");
  co_return nlohmann::json::object();
}

} // namespace zerezi
