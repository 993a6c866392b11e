#pragma once
// Where the bridge's relay finds the signed-in account's credential.

namespace zerezi {

class AppState;

// Installs the source credencialDaConta() reads: the account-sync provider's
// base address and key; nothing without such a provider or with an empty key.
// Called once at start-up; definirFonteDaCredencial({}) undoes it before
// `estado` goes.
void instalarCredencialDaConta(AppState& estado);

} // namespace zerezi
