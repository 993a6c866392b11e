// What the person does with a conversation's queue: pause, resume, stop on
// errors, reorder, and cancel, edit or run one waiting prompt.
#include <algorithm>
#include <glib.h>

#include "app/estado/familias/contexto_da_conversa.hpp"
#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/ouvivel.hpp"
#include "base/texto.hpp"
#include "data/banco/db.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

std::optional<ParadaDaFila> FilasDoEstado::filaParadaDe(const std::string& id) const {
  if (filaDe(id).empty()) return std::nullopt;
  auto it = paradas.find(id);
  if (it == paradas.end()) return std::nullopt;
  return it->second;
}

base::Tarefa<void> FilasDoEstado::desativarFilaEm(std::string id) {
  // A queue stopped for another reason (a failure, a reopening) is paused
  // by the person all the same: the menu's toggle must change something.
  if (!filaDe(id).empty()) paradas[id] = ParadaDaFila{.detalhe = "", .motivo = MotivoDaParada::desativada};
  nucleo(app()).notifyListeners();
  co_return;
}

base::Tarefa<void> FilasDoEstado::retomarFilaEm(std::string id) {
  paradas.erase(id);
  nucleo(app()).notifyListeners();
  _agendarFila();
  co_return;
}

bool FilasDoEstado::pararFilaEmErro(const std::string& id) const {
  auto it = estadoFilas.pararEmErro.find(id);
  return it != estadoFilas.pararEmErro.end() && it->second;
}

base::Tarefa<void> FilasDoEstado::definirPararFilaEmErro(std::string id, bool valor) {
  estadoFilas.pararEmErro[id] = valor;
  nucleo(app()).notifyListeners();
  co_return;
}

std::size_t FilasDoEstado::posicaoNaFila(const Message& mensagem) const {
  const auto& f = filaDe(mensagem.conversationId);
  for (std::size_t i = 0; i < f.size(); ++i)
    if (f[i].id() == mensagem.id()) return i + 1;
  return 0;
}

std::optional<std::string> FilasDoEstado::indisponibilidadeDaFila(const std::string&, bool) const {
  return std::nullopt;
}

std::vector<FalhaDaFila> FilasDoEstado::falhasDaFila(const std::string&) const { return {}; }

std::shared_ptr<FilaRemota> FilasDoEstado::_filaRemotaDoItem(const std::string&, const std::string&) const {
  return nullptr;
}

base::Tarefa<bool> FilasDoEstado::reordenarFilaEm(std::string id, std::size_t de, std::size_t para) {
  auto it = filas.find(id);
  if (it == filas.end()) co_return false;
  auto& fila = it->second;
  if (de >= fila.size() || para > fila.size()) co_return false;
  const std::size_t destino = para > de ? para - 1 : para;
  if (destino == de) co_return false;
  // The stored order is the creation order: the same instants, handed out
  // again in the new order (kept strictly rising so equal ones stay apart).
  std::vector<std::int64_t> instantes;
  for (const auto& m : fila) instantes.push_back(m.createdAt);
  std::sort(instantes.begin(), instantes.end());
  for (std::size_t i = 1; i < instantes.size(); ++i) instantes[i] = std::max(instantes[i], instantes[i - 1] + 1);
  Message movida = std::move(fila[de]);
  fila.erase(fila.begin() + static_cast<std::ptrdiff_t>(de));
  fila.insert(fila.begin() + static_cast<std::ptrdiff_t>(destino), std::move(movida));
  std::vector<Message> mudadas;
  for (std::size_t i = 0; i < fila.size(); ++i) {
    if (fila[i].createdAt == instantes[i]) continue;
    fila[i].createdAt = instantes[i];
    mudadas.push_back(fila[i]);
  }
  nucleo(app()).notifyListeners();
  for (const auto& m : mudadas) {
    // A prompt that left the queue meanwhile is the drain's to store.
    const auto& agora = filaDe(id);
    if (std::none_of(agora.begin(), agora.end(), [&](const Message& x) { return x.id() == m.id(); })) continue;
    auto gravar = nucleo(app()).db.upsertMessage(m);
    co_await std::move(gravar);
  }
  co_return true;
}

namespace {

// Where the waiting prompt `mensagemId` stands in its queue.
std::optional<std::size_t> indiceNaFila(const std::vector<Message>& fila, const std::string& mensagemId) {
  for (std::size_t i = 0; i < fila.size(); ++i)
    if (fila[i].id() == mensagemId) return i;
  return std::nullopt;
}

} // namespace

base::Tarefa<bool> FilasDoEstado::moverMensagemDaFilaParaBaixo(std::string id, std::string mensagemId) {
  const auto i = indiceNaFila(filaDe(id), mensagemId);
  if (!i || *i + 1 >= filaDe(id).size()) co_return false;
  auto mover = reordenarFilaEm(id, *i, *i + 2);
  co_return co_await std::move(mover);
}

base::Tarefa<bool> FilasDoEstado::removerDaFilaEm(std::string id, std::string mensagemId) {
  auto it = filas.find(id);
  if (it == filas.end()) co_return false;
  const auto i = indiceNaFila(it->second, mensagemId);
  if (!i) co_return false;
  it->second.erase(it->second.begin() + static_cast<std::ptrdiff_t>(*i));
  if (it->second.empty()) {
    filas.erase(it);
    paradas.erase(id);
  }
  nucleo(app()).notifyListeners();
  auto apagar = nucleo(app()).db.deleteMessage(mensagemId);
  co_await std::move(apagar);
  co_return true;
}

base::Tarefa<bool> FilasDoEstado::editarMensagemNaFila(std::string id, std::string mensagemId, std::string texto) {
  auto it = filas.find(id);
  if (it == filas.end()) co_return false;
  const auto i = indiceNaFila(it->second, mensagemId);
  if (!i) co_return false;
  Message& m = it->second[*i];
  auto partes = combinarTextoEMidias(base::aparar(texto).empty() ? std::string() : texto, m.parts);
  if (partes.empty()) co_return false;
  m.parts = std::move(partes);
  m.updatedAt = NucleoDoEstado::nowMs();
  const Message copia = m;
  nucleo(app()).notifyListeners();
  auto gravar = nucleo(app()).db.upsertMessage(copia);
  co_await std::move(gravar);
  co_return true;
}

base::Tarefa<bool> FilasDoEstado::redirecionarMensagemDaFila(std::string id, std::string mensagemId) {
  const auto i = indiceNaFila(filaDe(id), mensagemId);
  if (!i) co_return false;
  if (*i > 0) {
    auto mover = reordenarFilaEm(id, *i, 0);
    co_await std::move(mover);
  }
  paradas.erase(id);
  auto& a = app();
  bool livre = !motorDeTurnos(a)._conversaOcupada(id);
  if (!livre) {
    motorDeTurnos(a).stopEm(id);
    auto espera = motorDeTurnos(a)._esperarRespostaEncerrar(id);
    livre = co_await std::move(espera);
  }
  nucleo(a).notifyListeners();
  _agendarFila();
  co_return livre;
}

} // namespace zerezi
