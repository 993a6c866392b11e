#pragma once
// Whether an installed coding-agent client can investigate read-only for a
// plan, and what the person is told when it cannot.
#include <string>

namespace zerezi {

// `remoto`: the project lives over SSH or in a folder shared on the network.
bool runtimeOficialSuportaPlano(const std::string& runtimeId, bool remoto);
// The refusal for a client that cannot plan, in Portuguese (the caller translates).
std::string mensagemRuntimePlanoIndisponivel(const std::string& runtimeId);

} // namespace zerezi
