#include "core/previa/servidor_previa.hpp"

namespace zerezi {

// No preview server runs until the preview feature lands.
base::Tarefa<void> ServidorPrevia::encerrar() { co_return; }

} // namespace zerezi
