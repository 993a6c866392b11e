#pragma once
// The plan-mode switch of the compose box's controls.

namespace zerezi {

class AppState;

// Turns plan mode of the open conversation over (a new conversation when
// none is open); a refusal is shown as a top notice.
void alternarModoPlano(AppState& estado);

} // namespace zerezi
