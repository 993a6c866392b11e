#include <nlohmann/json.hpp>

#include "ui/habilidades/estado_habilidades.hpp"

namespace zerezi {

base::Tarefa<void> EstadoHabilidades::conectarBanco() { co_return; }
base::Tarefa<void> EstadoHabilidades::conectarEmailPrivado() { co_return; }
base::Tarefa<void> EstadoHabilidades::conectarGithub() { co_return; }
base::Tarefa<void> EstadoHabilidades::conectarGoogle() { co_return; }

} // namespace zerezi
