#include "app/estado/familias/filas_do_estado.hpp"

#include <algorithm>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/trabalho_em_segundo_plano.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "data/banco/db.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

FilasDoEstado::FilasDoEstado() = default;
FilasDoEstado::~FilasDoEstado() = default;

const std::vector<Message>& FilasDoEstado::filaDe(const std::string& id) const {
  static const std::vector<Message> vazia;
  auto it = filas.find(id);
  return it == filas.end() ? vazia : it->second;
}

const std::vector<Message>& FilasDoEstado::fila() const {
  static const std::vector<Message> vazia;
  const auto& c = nucleo(app()).current;
  return c ? filaDe(c->id()) : vazia;
}

bool FilasDoEstado::_temFilaAndando(const std::string& id) const {
  return !filaDe(id).empty() && !paradas.count(id);
}

void FilasDoEstado::limparFilasDaMemoria() {
  auto& motor = motorDeTurnos(app());
  // A repaint or partial save of the old owner's conversation must not fire later.
  for (auto& [id, sessao] : motor.sessoes)
    if (sessao) sessao->cancelarTemporizadores();
  estadoFilas.limpar();
  filas.clear();
  ordemDasFilas.clear();
  paradas.clear();
  motor._drenando.clear();
  motor._preparando.clear();
  motor.avisosDoMotor.clear();
  trabalhoEmSegundoPlano(app())._esquecerEsperasDeVaga();
}

base::Tarefa<void> FilasDoEstado::_restaurarFila(std::string id) {
  auto& a = app();
  // A team room's chat follows the room's queue; a live list is newer than the stored one.
  if (filas.count(id) || operacoesDaBiblioteca(a).ehCompartilhada(id)) co_return;
  const auto geracao = estadoFilas.geracao();
  auto lidas = _mensagensDaConversaNaFila(id);
  std::vector<Message> mensagens = co_await std::move(lidas);
  // A shutdown or clear meanwhile: the answer is stale.
  if (geracao != estadoFilas.geracao() || filas.count(id)) co_return;
  std::vector<Message> fila;
  for (auto& m : mensagens)
    if (m.naFila()) fila.push_back(std::move(m));
  if (fila.empty()) co_return;
  std::stable_sort(fila.begin(), fila.end(), [](const Message& x, const Message& y) { return x.createdAt < y.createdAt; });
  _notarOrdemDaFila(id);
  filas[id] = std::move(fila);
  // Nothing runs by itself after a restart until the person (or a reconnection) says so.
  paradas[id] = ParadaDaFila{.detalhe = "", .motivo = MotivoDaParada::reaberta};
  nucleo(a).notifyListeners();
}

} // namespace zerezi
