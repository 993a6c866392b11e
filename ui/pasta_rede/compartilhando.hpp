#pragma once
// The share panel: shares one folder of this computer with the person's own
// devices on the same network and shows the pairing code. Closing it leaves
// sharing on; only its stop button ends it.
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

// Opens the panel (420 × 420) on `pasta`, starting a new share, and
// completes when the panel closes.
base::Tarefa<void> compartilharPasta(std::string pasta);

namespace compartilhando {
// The last segment of the folder's path, as the panel names it.
std::string nomeDaPasta(const std::string& pasta);
} // namespace compartilhando

} // namespace zerezi
