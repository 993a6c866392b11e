#include "app/estado/familias/trabalho_em_segundo_plano.hpp"

#include <vector>

#include "app/estado/app_state.hpp"
#include "base/texto.hpp"
#include "data/banco/db.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

base::Tarefa<std::vector<Message>> TrabalhoEmSegundoPlano::mensagensDoTrabalhador(Tarefa tarefa) {
  const std::string filha = base::aparar(tarefa.conversaFilhaId);
  if (!tarefa.agente || filha.empty()) co_return std::vector<Message>{};
  Db& db = nucleo(app()).db;
  auto conversa = co_await db.getConversation(filha);
  // Another conversation's worker stays private to the one that started it.
  if (!conversa || !conversa->segundoPlano || conversa->conversaPaiId != tarefa.conversaId)
    co_return std::vector<Message>{};
  co_return co_await db.listMessages(filha);
}

} // namespace zerezi
