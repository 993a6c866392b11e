#pragma once
// The provider pages that others open by id.

namespace zerezi {

// Registers "conta-oficial" (the official account page of the active, else
// the first, official-account profile, else a new one of the first such
// preset) and "modelos-visiveis" (the visible-models chooser of the active
// provider, a panel that stores its choice; no page).
void instalarPaginasDosProvedores();

} // namespace zerezi
