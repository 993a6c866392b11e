#pragma once
// What the installed coding-agent tools change on the stored providers: the
// label of the alias that answered, and the model lists after an update.
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

class ProvedoresEMotores;

// Records the readable name of the model that ran on the profile's alias,
// storing the providers only when it changed.
base::Tarefa<void> registrarModeloQueRodouNosProvedores(ProvedoresEMotores& provedores, std::string perfilId,
                                                        std::string pedido, std::string rodou);
// Reads again the models of every provider answered by the tool `runtimeId`.
base::Tarefa<void> recarregarModelosDoRuntime(ProvedoresEMotores& provedores, std::string runtimeId);

} // namespace zerezi
