#pragma once
// The team's shared AI rooms listed in the conversation sidebar: what their
// rows open, and the room's menu on them.

namespace zerezi {

// Fills the sidebar's hooks; once, at start.
void instalarSalasNaLateral();

} // namespace zerezi
