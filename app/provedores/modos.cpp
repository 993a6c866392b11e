#include "app/provedores/modos.hpp"

#include "app/estado/app_state.hpp"

namespace zerezi {

bool ModosDaConversa::zu() const {
  const auto& s = app();
  return s.current ? s.current->zu : false;
}
bool ModosDaConversa::podeZu() const { return false; }
bool ModosDaConversa::web() const { return false; }

base::Tarefa<void> ModosDaConversa::setTheme(ModoDoTema modo) {
  themeMode = modo;
  co_await app().store.setThemeMode(modo);
  app().notifyListeners();
}

} // namespace zerezi
