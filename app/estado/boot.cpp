#include "app/estado/app_state.hpp"

#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

base::Tarefa<void> AppState::boot() {
  co_await store.init();
  providers = store.loadProviders();
  themeMode = store.themeMode();
  agrupamento = Agrupamento::projeto;
  co_await refreshConversations();
  notifyListeners();
}

base::Tarefa<void> AppState::_parteDeRede() { co_return; }

} // namespace zerezi
