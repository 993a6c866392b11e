#include "mensagens/estado/mensagens_estado.hpp"

namespace zerezi {

MensagensEstado& MensagensEstado::instance() {
  static MensagensEstado m;
  return m;
}

void MensagensEstado::ligar() {
  if (ligado_) return;
  ligado_ = true;
  notifyListeners();
}

base::Tarefa<void> MensagensEstado::carregar() { co_return; }

} // namespace zerezi
