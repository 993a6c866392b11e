#pragma once
// One short request to a model outside a turn (titles, summaries,
// memories): one user message, no reasoning, no web search, temperature
// 0.2; the whole answer as trimmed text, with no tools.
#include <chrono>
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

class ProviderProfile;

// As long as a turn waits for its stream to speak again.
inline constexpr std::chrono::milliseconds kSilencioDoPedidoAoModelo{120000};

// Raises LlmException when the provider fails or stays silent for
// `silencio`; an answer of reasoning only reads as empty.
base::Tarefa<std::string> pedirAoModelo(std::string chave, ProviderProfile perfil, std::string modelo,
                                        std::string sistema, std::string pedido,
                                        std::chrono::milliseconds silencio = kSilencioDoPedidoAoModelo);

} // namespace zerezi
