#pragma once
// One conversation with `codex app-server` (its request-and-reply service on
// standard input and output): the handshake, then one request. The state,
// sign-in and model-list operations build on it.
#include <chrono>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

namespace zerezi::runtime_oficial {

// The whole reply (an object) to `metodo`, or none when the tool is missing,
// fails, or a reply does not come in time (8 s for the handshake). The
// process is ended before this returns.
base::Tarefa<std::optional<nlohmann::json>> conversarComAppServerCodex(std::string executavel, std::string metodo,
                                                                       nlohmann::json params,
                                                                       std::chrono::milliseconds limite);

// The compact lines sent: `initialize` (id 1), `initialized`, then the request (id 2).
std::string linhaDoAppServerCodex(const std::string& metodo, std::optional<int> id, const nlohmann::json& params);

} // namespace zerezi::runtime_oficial
