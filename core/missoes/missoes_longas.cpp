#include "core/missoes/missoes_longas.hpp"

namespace zerezi {

MissoesLongas& MissoesLongas::instance() {
  static MissoesLongas m;
  return m;
}

// No missions are stored until the mission runner lands.
base::Tarefa<void> MissoesLongas::carregar() {
  carregado_ = true;
  notifyListeners();
  co_return;
}

base::Tarefa<void> MissoesLongas::salvamentoPendente() { co_return; }

base::Tarefa<void> MissoesLongas::registrarTarefa(std::int64_t, std::string, std::string) { co_return; }

base::Tarefa<bool> MissoesLongas::concluirTarefa(std::int64_t, std::string, std::string, bool, std::string) {
  co_return false;
}

// No mission runs yet: there is nothing to pause.
base::Tarefa<bool> MissoesLongas::pausar(std::string, std::string) { co_return false; }

} // namespace zerezi
