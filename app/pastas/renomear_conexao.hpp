#pragma once
// The nickname a person gives a connection.
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {
struct Projeto;
}

namespace zerezi::pastas {

inline constexpr std::size_t kMaxApelido = 60;

// Trims `apelido`; empty shows the project's name again. Raises
// std::invalid_argument (translated) for more than 60 characters or a
// project the registry no longer has.
base::Tarefa<void> renomearConexao(Projeto projeto, std::string apelido);

} // namespace zerezi::pastas
