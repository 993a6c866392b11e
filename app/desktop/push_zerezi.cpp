#include "app/desktop/push_zerezi.hpp"

namespace zerezi {

PushZerezi& PushZerezi::instance() {
  static PushZerezi p;
  return p;
}

// There is no push session until the push client lands, so nothing is due.
base::Tarefa<void> PushZerezi::avisarDoAparelho(std::string, std::string, std::string, std::string) { co_return; }

void PushZerezi::encerrarSessaoLocal() {
  contaConfirmadaDosAvisos.reset();
  ++sessaoDosAvisos;
}

// Nothing to register with until the push client lands.
void PushZerezi::abrirSessao() {}

base::Tarefa<void> PushZerezi::desregistrar() {
  encerrarSessaoLocal();
  co_return;
}

} // namespace zerezi
