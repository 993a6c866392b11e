// Context usage, compaction and titles.
#include "app/turnos/uso_do_contexto.hpp"

#include "app/estado/app_state.hpp"

namespace zerezi {

base::Tarefa<std::vector<Message>> UsoDoContexto::_compactarAntesDoTurno(Conversation, std::vector<Message> guardadas) {
  co_return guardadas;
}

void UsoDoContexto::_trabalhosAposResposta(const Conversation&, const Message&) {}

} // namespace zerezi
