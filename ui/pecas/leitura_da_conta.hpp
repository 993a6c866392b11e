#pragma once
// One read of the signed-in account for a page: a client made afresh for the
// account in use, asked again while the account changes meanwhile, so a
// reply meant for another account is never drawn.
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

namespace zerezi {

class AppState;
class ContextoDaContaApi;
class ZiVidu;

// Fills `resposta` or `falha` (the failure's text; signed out, `semConta`
// translated) and gives true, or gives false once `querAinda()` says the
// page no longer wants the answer (it is gone, or a newer load runs).
base::Tarefa<bool> lerDaContaEmUso(AppState& estado, const ContextoDaContaApi& contexto, const char* semConta,
                                   std::function<base::Tarefa<nlohmann::json>(const ZiVidu&)> pedido,
                                   std::function<bool()> querAinda, nlohmann::json& resposta,
                                   std::optional<std::string>& falha);

} // namespace zerezi
