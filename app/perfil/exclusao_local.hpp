#pragma once
// What is left to do on this computer once the service deleted the account.
#include "base/tarefa.hpp"

namespace zerezi {

class AppState;

// Signs out here, then deletes every local conversation and its messages.
base::Tarefa<void> concluirExclusaoNesteAparelho(AppState& estado);

} // namespace zerezi
