#pragma once
// Provisional until the project-memory service lands: whether a text is one
// of the private operating-context messages the system adds to a history.
#include <string_view>

namespace zerezi {

bool mensagemDeContextoInterno(std::string_view texto);

} // namespace zerezi
