#include "app/estado/app_state.hpp"

#include "data/banco/db.hpp"

namespace zerezi {

base::Tarefa<void> AppState::encerrar() {
  if (encerrando) co_return;
  encerrando = true;
  co_await db.fechar();
}

} // namespace zerezi
