#include "equipe/telas/com_quem.hpp"

namespace zerezi {

base::Tarefa<std::optional<DestinoDoCompartilhar>> escolherComQuem(GtkWidget*, bool, bool) { co_return std::nullopt; }

} // namespace zerezi
