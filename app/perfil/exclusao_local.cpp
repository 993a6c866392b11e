#include "app/perfil/exclusao_local.hpp"

#include "app/estado/app_state.hpp"
#include "data/banco/db.hpp"

namespace zerezi {

base::Tarefa<void> concluirExclusaoNesteAparelho(AppState& estado) {
  auto sair = estado.sairDaConta();
  co_await std::move(sair);
  auto apagar = estado.db.deleteAllConversations();
  co_await std::move(apagar);
}

} // namespace zerezi
