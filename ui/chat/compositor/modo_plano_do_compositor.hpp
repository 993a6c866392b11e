#pragma once
// The plan-mode switch above the compose box's field.
#include <optional>
#include <string>

namespace zerezi {

class AppState;

// Turns plan mode of `conversa` over; without one, of the open conversation
// (a new conversation when none is open). A refusal is shown as a top notice.
void alternarModoPlano(AppState& estado, std::optional<std::string> conversa = std::nullopt);

} // namespace zerezi
