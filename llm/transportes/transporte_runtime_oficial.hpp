#pragma once
// What the installed coding-agent tools' transport is handed at start-up:
// the list of models, read by the tool itself (core/oficial).
#include <functional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

namespace zerezi {

class ProviderProfile;

using ModelosDoRuntimeOficial = std::function<base::Tarefa<std::vector<std::string>>(ProviderProfile& profile)>;
// RuntimeOficialTransport::models answers through it once installed.
void instalarModelosNoTransporteRuntime(ModelosDoRuntimeOficial modelos);

} // namespace zerezi
