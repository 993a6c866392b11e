#pragma once
// A plan turn of an installed coding-agent tool: a read-only investigation
// whose answer is the plan. The tool runs isolated from the project (its own
// sandbox and configuration made for the turn) and reads it only through the
// application's four read tools; nothing of the turn touches the project.
#include <optional>
#include <string>
#include <vector>

#include "base/fluxo.hpp"

namespace zerezi {
struct ChatOptions;
struct LlmEvent;
struct OutMessage;
class ProviderProfile;
} // namespace zerezi

namespace zerezi::runtime_oficial {

// Whether the turn's project is not on this computer (SSH, or a folder that
// is not here).
bool usarServidorDoRuntime(const ChatOptions& opcoes);

base::Fluxo<LlmEvent> turnoPlano(std::vector<OutMessage> mensagens, std::string modelo, ChatOptions opcoes,
                                 ProviderProfile perfil, std::optional<std::string> system);

} // namespace zerezi::runtime_oficial
