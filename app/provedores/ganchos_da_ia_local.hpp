#pragma once
// What the local AI may do with the application state: its provider
// profile, the fallback engine, the engine notices and the account.
#include "ia_local/ia_local.hpp"

namespace zerezi {

class AppState;

GanchosDaIaLocal ganchosDaIaLocal(AppState& estado);

} // namespace zerezi
