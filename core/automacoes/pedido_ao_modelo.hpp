#pragma once
// One short request to a model outside a turn (titles, summaries,
// memories): the whole answer as text, with no tools.
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

class ProviderProfile;

// Raises LlmException when the provider fails; an answer of reasoning only
// reads as empty.
base::Tarefa<std::string> pedirAoModelo(std::string chave, ProviderProfile perfil, std::string modelo,
                                        std::string sistema, std::string pedido);

} // namespace zerezi
