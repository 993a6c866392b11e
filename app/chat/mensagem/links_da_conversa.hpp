#pragma once
// Which project file a link of a conversation's answer points at.
#include <optional>
#include <string>

namespace zerezi {

class AppState;

// The absolute path of a file of the conversation's own project that the
// link names: only for a coding conversation of a local project of this
// device, and never a file whose real location leaves the project.
std::optional<std::string> caminhoLocalDoLink(const AppState& estado, const std::string& destino,
                                              const std::string& conversaId);

} // namespace zerezi
