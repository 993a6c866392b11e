#include "app/tarefas/trabalho_em_segundo_plano.hpp"

#include <chrono>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/estado/nucleo_do_estado.hpp"
#include "app/filas/filas_do_estado.hpp"
#include "app/turnos/motor_de_turnos.hpp"
#include "base/fluxo.hpp"
#include "base/ouvivel.hpp"
#include "core/memoria_projeto/retomada_duravel.hpp"
#include "core/tarefas/tarefas.hpp"
#include "data/banco/db.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

using namespace std::chrono_literals;

base::Tarefa<void> TrabalhoEmSegundoPlano::recuperarExecucoesInterrompidas() {
  auto& db = nucleo(app()).db;
  auto mensagens = co_await db.listMessagesEmAndamento();
  // One time for all: they were all cut off by the same closing.
  const std::int64_t agora = NucleoDoEstado::nowMs();
  for (auto& m : mensagens) {
    if (!retomada_duravel::prepararInterrupcao(m, agora)) continue;
    co_await db.upsertMessageRow(m.toRow());
  }
}

std::map<std::string, TrabalhoNaLista> TrabalhoEmSegundoPlano::trabalhoDeTarefasNaLista() const {
  std::map<std::string, TrabalhoNaLista> r;
  for (const auto& t : Tarefas::instance().visiveis()) {
    if (t.conversaId.empty()) continue;
    if (t.estado == EstadoTarefa::rodando) {
      r[t.conversaId] = TrabalhoNaLista::rodando;
    } else if (t.estado == EstadoTarefa::falhou && !r.count(t.conversaId)) {
      r[t.conversaId] = TrabalhoNaLista::falhou;
    }
  }
  return r;
}

int TrabalhoEmSegundoPlano::quantidadeConversasComTrabalhoAtivo() const {
  const AppState& a = app();
  std::set<std::string> ids;
  for (const auto& [id, s] : motorDeTurnos(a).sessoes)
    if (s && (s->gerando || s->finalizando)) ids.insert(id);
  for (const auto& [id, fila] : filasDoEstado(a).filas)
    if (filasDoEstado(a)._temFilaAndando(id)) ids.insert(id);
  return static_cast<int>(ids.size());
}

// Pairing needs the executor channel, which arrives with it.
base::Tarefa<bool> TrabalhoEmSegundoPlano::aceitarPareamentoExecutor(std::string, std::string, std::string) {
  co_return false;
}

void TrabalhoEmSegundoPlano::_aoMudarMissoesLongas() {
  nucleo(app()).notifyListeners();
  // Queues resume from missions once the queue runner lands; nothing starts
  // after shutdown began.
}

void TrabalhoEmSegundoPlano::_recuperarMissoesLongas() {}
void TrabalhoEmSegundoPlano::_registrarExecutoresDeHook() {}
base::Tarefa<void> TrabalhoEmSegundoPlano::_aoTerminarTarefaDaMissao(Tarefa) { co_return; }

// Workers run turns in their child conversation; the turn engine brings that.
base::Tarefa<void> TrabalhoEmSegundoPlano::_executarTrabalhador(Tarefa) { co_return; }
base::Tarefa<void> TrabalhoEmSegundoPlano::_orientarTrabalhador(Tarefa, std::string) { co_return; }
base::Tarefa<void> TrabalhoEmSegundoPlano::_retomarTrabalhador(Tarefa) { co_return; }

base::Tarefa<void> TrabalhoEmSegundoPlano::_pararFilha(const std::string& filha) {
  auto& a = app();
  motorDeTurnos(a).stopEm(filha, false);
  const auto limite = std::chrono::steady_clock::now() + 10s;
  for (;;) {
    auto it = motorDeTurnos(a).sessoes.find(filha);
    if (it == motorDeTurnos(a).sessoes.end() || !it->second || !it->second->gerando) break;
    if (std::chrono::steady_clock::now() >= limite) break;
    co_await base::esperar(50ms);
  }
}

base::Tarefa<void> TrabalhoEmSegundoPlano::_marcarFilha(std::string filha, std::string estado) {
  auto& db = nucleo(app()).db;
  auto conversa = co_await db.getConversation(filha);
  if (!conversa) co_return;
  conversa->estadoSegundoPlano = std::move(estado);
  co_await db.upsertConversation(*conversa);
}

base::Tarefa<bool> TrabalhoEmSegundoPlano::_pausarTrabalhador(Tarefa tarefa) {
  if (tarefa.conversaFilhaId.empty()) co_return false;
  co_await _pararFilha(tarefa.conversaFilhaId);
  co_await _marcarFilha(tarefa.conversaFilhaId, "pausada");
  co_return true;
}

base::Tarefa<void> TrabalhoEmSegundoPlano::_cancelarTrabalhador(Tarefa tarefa) {
  if (tarefa.conversaFilhaId.empty()) co_return;
  filasDoEstado(app()).filas.erase(tarefa.conversaFilhaId);
  filasDoEstado(app()).motivosDeParada.erase(tarefa.conversaFilhaId);
  co_await _pararFilha(tarefa.conversaFilhaId);
  co_await _marcarFilha(tarefa.conversaFilhaId, "cancelada");
}

base::Tarefa<nlohmann::json> TrabalhoEmSegundoPlano::_fotografarDelegacao(std::string id) {
  auto conversa = co_await nucleo(app()).db.getConversation(id);
  if (!conversa) throw std::runtime_error(t("A conversa que delegou este trabalho não existe mais."));
  nlohmann::json r = {{"id", conversa->id()},
                      {"titulo", conversa->title},
                      {"projeto", conversa->projeto},
                      {"provedor_id", conversa->providerId},
                      {"modelo", conversa->model}};
  co_return r;
}

} // namespace zerezi
