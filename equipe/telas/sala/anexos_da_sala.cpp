// Files waiting to go out with the room's next message.
#include "equipe/telas/sala/estado_da_sala.hpp"

namespace zerezi {

base::Tarefa<void> EstadoDaSala::_adicionarArquivo(std::string, std::function<bool()>) { co_return; }

} // namespace zerezi
