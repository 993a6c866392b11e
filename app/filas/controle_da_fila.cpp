// What the person does with a conversation's queue: pause, resume, stop on
// errors, reorder, and cancel, edit or run one waiting prompt. An entry that
// is an item of the conversation's shared queue is changed there instead.
#include <algorithm>
#include <glib.h>

#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/ouvivel.hpp"
#include "base/texto.hpp"
#include "core/filas/fila_remota.hpp"
#include "data/banco/db.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/message.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

// Where the waiting prompt `mensagemId` stands in its queue.
std::optional<std::size_t> controleIndiceNaFila(const std::vector<Message>& fila, const std::string& mensagemId) {
  for (std::size_t i = 0; i < fila.size(); ++i)
    if (fila[i].id() == mensagemId) return i;
  return std::nullopt;
}

} // namespace

base::Tarefa<void> FilasDoEstado::_operarNaFilaCompartilhada(std::string id, std::shared_ptr<FilaRemota> remota,
                                                             std::string acao, nlohmann::json corpo) {
  // The shared queue's refusals reach the caller; the panel turns them into its notice.
  auto operar = remota->operar(std::move(acao), std::move(corpo));
  co_await std::move(operar);
  auto aplicar = _aplicarFilaCompartilhada(id, remota);
  co_await std::move(aplicar);
}

std::optional<ParadaDaFila> FilasDoEstado::filaParadaDe(const std::string& id) const {
  if (filaDe(id).empty()) return std::nullopt;
  auto it = paradas.find(id);
  if (it == paradas.end()) return std::nullopt;
  return it->second;
}

base::Tarefa<void> FilasDoEstado::desativarFilaEm(std::string id) {
  auto& a = app();
  if (filaDe(id).empty()) co_return;
  if (estadoFilas.filasObrigatorias.count(id) && filaCompartilhadaDe(id)) {
    // The pause comes back through the shared queue; a failure only repaints.
    motorDeTurnos(a)._dispararTurno(configurarFilaCompartilhada(id, "pause"), "pausar a fila compartilhada");
    co_return;
  }
  // A queue stopped for another reason (a failure, a reopening) is paused
  // by the person all the same: the menu's toggle must change something.
  paradas[id] = ParadaDaFila{.detalhe = "", .motivo = MotivoDaParada::desativada};
  nucleo(a).notifyListeners();
}

base::Tarefa<void> FilasDoEstado::retomarFilaEm(std::string id) {
  auto& a = app();
  if (filaDe(id).empty()) co_return;
  if (auto remota = filaCompartilhadaDe(id); remota && estadoFilas.filasObrigatorias.count(id)) {
    auto operar = _operarNaFilaCompartilhada(id, remota, "resume", nlohmann::json::object());
    co_await std::move(operar);
  }
  paradas.erase(id);
  nucleo(a).notifyListeners();
  _agendarFila();
}

bool FilasDoEstado::pararFilaEmErro(const std::string& id) const {
  if (auto remota = filaCompartilhadaDe(id); remota && remota->snapshot.value("stop_on_error", false) == true)
    return true;
  auto it = estadoFilas.pararEmErro.find(id);
  return it != estadoFilas.pararEmErro.end() && it->second;
}

base::Tarefa<void> FilasDoEstado::definirPararFilaEmErro(std::string id, bool valor) {
  if (auto remota = filaCompartilhadaDe(id); remota && estadoFilas.filasObrigatorias.count(id)) {
    nlohmann::json corpo{{"stop_on_error", valor}};
    auto operar = remota->operar("settings", std::move(corpo));
    co_await std::move(operar);
  } else {
    estadoFilas.pararEmErro[id] = valor;
  }
  nucleo(app()).notifyListeners();
}

std::size_t FilasDoEstado::posicaoNaFila(const Message& mensagem) const {
  const auto i = controleIndiceNaFila(filaDe(mensagem.conversationId), mensagem.id());
  return i ? *i + 1 : 0;
}

std::shared_ptr<FilaRemota> FilasDoEstado::_filaRemotaDoItem(const std::string& id, const std::string& itemId) const {
  auto remota = filaCompartilhadaDe(id);
  return remota && _itemFoiRemotoDaFila(id, itemId) ? remota : nullptr;
}

std::optional<std::string> FilasDoEstado::indisponibilidadeDaFila(const std::string& id, bool enfileirar) const {
  const bool obrigatoria = estadoFilas.filasObrigatorias.count(id) > 0;
  const auto remota = filaCompartilhadaDe(id);
  if (enfileirar && !id.empty() && !obrigatoria && (!remota || !remota->executor()) &&
      (motorDeTurnos(app())._conversaOcupada(id) || !filaDe(id).empty()))
    return t("Aguarde a resposta e a fila deste aparelho terminarem antes de enviar ao computador.");
  if (!enfileirar && !obrigatoria) return std::nullopt;
  if (!remota) return t("A fila compartilhada aguarda conexão e pareamento com o executor.");
  return std::nullopt;
}

std::vector<FalhaDaFila> FilasDoEstado::falhasDaFila(const std::string& id) const {
  std::vector<FalhaDaFila> falhas;
  const auto remota = filaCompartilhadaDe(id);
  if (!remota) return falhas;
  for (const auto& item : remota->itens()) {
    const std::string estado = item.value("state", std::string());
    if (estado != "failed" && estado != "interrupted" && estado != "expired") continue;
    const std::string itemId = item.value("id", std::string());
    std::string motivo;
    if (auto r = estadoFilas.resultados.find(itemId); r != estadoFilas.resultados.end() && r->second.is_object()) {
      auto erro = r->second.find("error");
      if (erro != r->second.end() && erro->is_string() && !base::aparar(erro->get<std::string>()).empty())
        motivo = erro->get<std::string>();
    }
    if (motivo.empty())
      motivo = estado == "expired" ? t("Item expirado antes de executar") : t("Item interrompido ou com falha");
    falhas.push_back(FalhaDaFila{.id = itemId, .motivo = std::move(motivo)});
  }
  return falhas;
}

base::Tarefa<bool> FilasDoEstado::reordenarFilaEm(std::string id, std::size_t de, std::size_t para) {
  std::vector<Message> copia = filaDe(id);
  if (de >= copia.size() || para > copia.size()) co_return false;
  Message movida = std::move(copia[de]);
  copia.erase(copia.begin() + static_cast<std::ptrdiff_t>(de));
  const std::size_t destino = de < para ? para - 1 : para;
  copia.insert(copia.begin() + static_cast<std::ptrdiff_t>(destino), std::move(movida));
  const auto remota = filaCompartilhadaDe(id);
  const auto compartilhados = static_cast<std::size_t>(std::count_if(
      copia.begin(), copia.end(), [&](const Message& m) { return _filaRemotaDoItem(id, m.id()) != nullptr; }));
  if (!remota || compartilhados == 0) {
    filas[id] = std::move(copia);
    auto persistir = _persistirOrdemDaFila(id);
    co_await std::move(persistir);
  } else {
    // The shared queue orders only its own items.
    if (compartilhados != copia.size()) co_return false;
    nlohmann::json ids = nlohmann::json::array();
    for (const auto& m : copia) ids.push_back(m.id());
    nlohmann::json corpo{{"ids", std::move(ids)}};
    auto operar = _operarNaFilaCompartilhada(id, remota, "reorder", std::move(corpo));
    co_await std::move(operar);
  }
  nucleo(app()).notifyListeners();
  co_return true;
}

base::Tarefa<bool> FilasDoEstado::moverMensagemDaFilaParaBaixo(std::string id, std::string mensagemId) {
  const auto i = controleIndiceNaFila(filaDe(id), mensagemId);
  if (!i || *i + 1 >= filaDe(id).size()) co_return false;
  if (_filaRemotaDoItem(id, mensagemId)) {
    auto mover = reordenarFilaEm(id, *i, *i + 2);
    co_return co_await std::move(mover);
  }
  auto& fila = filas[id];
  std::swap(fila[*i], fila[*i + 1]);
  auto persistir = _persistirOrdemDaFila(id);
  co_await std::move(persistir);
  nucleo(app()).notifyListeners();
  co_return true;
}

base::Tarefa<bool> FilasDoEstado::removerDaFilaEm(std::string id, std::string mensagemId) {
  auto& a = app();
  if (auto remota = _filaRemotaDoItem(id, mensagemId)) {
    nlohmann::json corpo{{"item_id", mensagemId}};
    auto operar = _operarNaFilaCompartilhada(id, remota, "remove", std::move(corpo));
    co_await std::move(operar);
    co_return true;
  }
  auto it = filas.find(id);
  if (it == filas.end()) co_return false;
  const auto i = controleIndiceNaFila(it->second, mensagemId);
  if (!i) co_return false;
  it->second.erase(it->second.begin() + static_cast<std::ptrdiff_t>(*i));
  if (it->second.empty()) {
    filas.erase(it);
    paradas.erase(id);
  }
  auto apagar = nucleo(a).db.deleteMessage(mensagemId);
  co_await std::move(apagar);
  if (nucleo(a).current && nucleo(a).current->id() == id)
    std::erase_if(nucleo(a).messages, [&](const Message& x) { return x.id() == mensagemId; });
  nucleo(a).notifyListeners();
  co_return true;
}

base::Tarefa<bool> FilasDoEstado::editarMensagemNaFila(std::string id, std::string mensagemId, std::string texto) {
  auto& a = app();
  if (_filaRemotaDoItem(id, mensagemId)) {
    auto editar = _editarMensagemCompartilhada(id, mensagemId, texto);
    co_return co_await std::move(editar);
  }
  auto it = filas.find(id);
  if (it == filas.end()) co_return false;
  const auto i = controleIndiceNaFila(it->second, mensagemId);
  if (!i) co_return false;
  const std::string aparado = base::aparar(texto);
  std::vector<ContentPart> partes;
  if (!aparado.empty()) partes.push_back(ContentPart::text(aparado));
  for (const auto& p : it->second[*i].parts)
    if (p.type() != "text") partes.push_back(p);
  if (partes.empty()) co_return false;
  Message& m = it->second[*i];
  m.parts = std::move(partes);
  m.updatedAt = NucleoDoEstado::nowMs();
  const Message copia = m;
  auto gravar = nucleo(a).db.upsertMessage(copia);
  co_await std::move(gravar);
  if (nucleo(a).current && nucleo(a).current->id() == id)
    for (auto& x : nucleo(a).messages)
      if (x.id() == copia.id()) x = copia;
  nucleo(a).notifyListeners();
  co_return true;
}

base::Tarefa<bool> FilasDoEstado::redirecionarMensagemDaFila(std::string id, std::string mensagemId) {
  auto& a = app();
  if (auto remota = _filaRemotaDoItem(id, mensagemId)) {
    nlohmann::json corpo{{"item_id", mensagemId}};
    auto operar = _operarNaFilaCompartilhada(id, remota, "run_now", std::move(corpo));
    co_await std::move(operar);
    _agendarFila();
    co_return true;
  }
  const auto i = controleIndiceNaFila(filaDe(id), mensagemId);
  if (!i) co_return false;
  if (*i > 0) {
    auto& fila = filas[id];
    Message m = std::move(fila[*i]);
    fila.erase(fila.begin() + static_cast<std::ptrdiff_t>(*i));
    fila.insert(fila.begin(), std::move(m));
    auto persistir = _persistirOrdemDaFila(id);
    co_await std::move(persistir);
  }
  auto& motor = motorDeTurnos(a);
  if (motor._conversaOcupada(id)) {
    if (motor.conversaGerando(id)) motor.stopEm(id);
    auto espera = motor._esperarRespostaEncerrar(id);
    if (!co_await std::move(espera)) {
      // It stays first and the stop record as it was.
      nucleo(a).notifyListeners();
      co_return false;
    }
  }
  paradas.erase(id);
  nucleo(a).notifyListeners();
  _agendarFila();
  co_return true;
}

} // namespace zerezi
