// The system prompt of a route.
#include "app/turnos/rotas_do_motor.hpp"

#include "app/estado/app_state.hpp"
#include "base/texto.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

base::Tarefa<std::string> RotasDoMotor::_systemPromptDoTurno(Conversation conversa, ProviderProfile perfil,
                                                             std::string, bool) {
  std::string r;
  for (const std::string& parte : {app().store.globalSystemPrompt(), perfil.systemPrompt, conversa.systemPrompt}) {
    const std::string p = base::aparar(parte);
    if (p.empty()) continue;
    if (!r.empty()) r += "\n\n";
    r += p;
  }
  co_return r;
}

} // namespace zerezi
