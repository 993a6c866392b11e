#pragma once
// The rodar_comando tool's body in the catalogue. Start-up calls this once;
// the terminal, the background tasks and the permission gate are reached
// through their own state objects.

namespace zerezi {

void registrarFerramentaDeComando();

} // namespace zerezi
