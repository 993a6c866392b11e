#include <nlohmann/json.hpp>

#include "ui/habilidades/estado_habilidades.hpp"

namespace zerezi {

base::Tarefa<void> EstadoHabilidades::conectarWhatsapp() { co_return; }
base::Tarefa<void> EstadoHabilidades::conectarMetaPaginas() { co_return; }
base::Tarefa<void> EstadoHabilidades::desconectarMeta() { co_return; }

} // namespace zerezi
