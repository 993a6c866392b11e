// Voice notes recorded in the room page.
#include "equipe/telas/sala/estado_da_sala.hpp"

namespace zerezi {

base::Tarefa<void> EstadoDaSala::_audio(bool) { co_return; }

void EstadoDaSala::_descartarAudio() {}

} // namespace zerezi
