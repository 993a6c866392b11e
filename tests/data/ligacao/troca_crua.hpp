#pragma once
// A peer of the link that speaks bytes, for checking the exact wire format.
#include <string>

#include "base/tarefa.hpp"

namespace teste {

// Connects to 127.0.0.1:`porta`, sends `bytes` (closing the sending side when
// asked) and reads everything until the server closes.
base::Tarefa<std::string> trocaCrua(int porta, std::string bytes, bool fecharEnvio = false);

} // namespace teste
