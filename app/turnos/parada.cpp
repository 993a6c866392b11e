// Stopping a conversation's turn from outside, and the small operations
// around the end of a turn.
#include <chrono>

#include <glib.h>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/turnos/relogio_do_turno.hpp"
#include "base/fluxo.hpp"
#include "base/ouvivel.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "data/banco/db.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

using namespace std::chrono_literals;

void MotorDeTurnos::stop(bool pararMissao) {
  const auto& s = app();
  if (nucleo(s).current) stopEm(nucleo(s).current->id(), pararMissao);
}

void MotorDeTurnos::stopEm(const std::string& id, bool pararMissao) {
  if (pararMissao)
    semSeguir_.disparar(MissoesLongas::instance().parar(id, "A pessoa interrompeu a missão."), "parar a missão");
  auto it = sessoes.find(id);
  if (it == sessoes.end() || !it->second) return;
  SessaoDeConversa& sessao = *it->second;
  if (sessao.temporizadorDePersistencia) {
    _relogio().cancelar(sessao.temporizadorDePersistencia);
    sessao.temporizadorDePersistencia = 0;
  }
  if (!sessao.gerando) return;
  sessao.cancelada = true;
  if (auto encerrar = std::move(sessao.encerrarFerramentas)) {
    try {
      encerrar();
    } catch (const std::exception& e) {
      g_debug("[turno] as ferramentas de %s não encerraram limpo: %s", id.c_str(), e.what());
    }
  }
  sessao.encerrarFerramentas = nullptr;
  if (sessao.temporizadorDePintura) {
    _relogio().cancelar(sessao.temporizadorDePintura);
    sessao.temporizadorDePintura = 0;
  }
  if (auto sinal = std::move(sessao.sinalPendente)) sinal();
  sessao.sinalPendente = nullptr;
  if (sessao.fluxo) sessao.fluxo->cancelar();
  sessao.fluxo.reset();
  nucleo(app()).notifyListeners();
}

base::Tarefa<bool> MotorDeTurnos::_esperarRespostaEncerrar(std::string id) {
  for (int i = 0; i < 500 && _sessaoOcupada(id); ++i) co_await base::esperar(20ms);
  co_return !_conversaOcupada(id);
}

base::Tarefa<void> MotorDeTurnos::_failLast(Conversation conversa, std::string texto) {
  auto& a = app();
  auto lidas = nucleo(a).db.listMessages(conversa.id());
  auto mensagens = co_await std::move(lidas);
  // After every row of the conversation, like the other rows of the turn:
  // a stored time stamp in the future must not put the failure first.
  const std::int64_t criada = OperacoesDaBiblioteca::_instanteDepoisDe(mensagens);
  Message m(NucleoDoEstado::newId(), conversa.id(), "assistant", {ContentPart::text("")}, criada,
            NucleoDoEstado::nowMs());
  m.status = "failed";
  m.error = texto;
  auto gravar = nucleo(a).db.upsertMessage(m);
  co_await std::move(gravar);
  if (nucleo(a).current && nucleo(a).current->id() == conversa.id()) nucleo(a).messages.push_back(std::move(m));
  nucleo(a).notifyListeners();
}

void MotorDeTurnos::_acompanharFinalizacaoPosResposta(base::Tarefa<void> job, std::string oque) {
  posResposta_.disparar(std::move(job), std::move(oque));
}

} // namespace zerezi
