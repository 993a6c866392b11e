// How often the views hear of a live answer and how often it is written:
// one repaint per 60 ms and one partial write per 250 ms at most, and the
// writes of one conversation in the order they were asked for. The 250 ms
// run from the moment the last write landed, not from when it was asked
// for: a slow write followed by a fast one would otherwise land two within
// a few milliseconds, five in a second.
#include <chrono>

#include <glib.h>

#include "app/estado/app_state.hpp"
#include "app/turnos/relogio_do_turno.hpp"
#include "app/turnos/turno_privado.hpp"
#include "base/vigia_de_travamento.hpp"
#include "data/banco/db.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

using namespace std::chrono_literals;

void MotorDeTurnos::_schedulePaint(SessaoDeConversa& sessao) {
  if (sessao.temporizadorDePintura) return;
  SessaoDeConversa* s = &sessao;
  sessao.temporizadorDePintura = _relogio().agendar(turnos::kPintura, [this, s] {
    s->temporizadorDePintura = 0;
    _atualizarPartesVivas(*s);
    app().notifyListeners();
  });
}

void MotorDeTurnos::_agendarPersistenciaParcial(SessaoDeConversa& sessao) {
  if (sessao.temporizadorDePersistencia) return;
  if (!sessao.gravacoes->ociosa()) {
    sessao.gravacaoParcialAdiada = true;
    return;
  }
  SessaoDeConversa* s = &sessao;
  sessao.temporizadorDePersistencia = _relogio().agendar(turnos::kGravacaoParcial, [this, s] {
    s->temporizadorDePersistencia = 0;
    if (s->viva) _enfileirarPersistencia(*s, *s->viva);
  });
}

namespace turnos {
base::Tarefa<Linha> linhaFora(Message mensagem) {
  // Named first: g++ 12 destroys a capturing lambda twice inside co_await.
  auto codificar = [m = std::move(mensagem)] { return m.toRow(); };
  Linha linha = co_await base::emTrabalhador(std::move(codificar));
  co_return linha;
}
} // namespace turnos

namespace {

base::Tarefa<void> escreverCadeia(std::shared_ptr<CadeiaDeGravacoes> cadeia, MotorDeTurnos* motor, Db& db,
                                  SessaoDeConversa* sessao, base::Cancelamento descartada) {
  cadeia->gravando = true;
  while (!cadeia->pendentes.empty()) {
    Message m = std::move(cadeia->pendentes.front());
    cadeia->pendentes.pop_front();
    try {
      auto linha = turnos::linhaFora(std::move(m));
      auto escrita = db.upsertMessageRow(co_await std::move(linha));
      co_await std::move(escrita);
      if (!descartada.cancelado()) ++sessao->escritas;
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      g_debug("[stream-persistencia] não foi possível gravar: %s", e.what());
    }
  }
  cadeia->gravando = false;
  cadeia->vazia.dar();
  if (!descartada.cancelado() && sessao->gravacaoParcialAdiada) {
    sessao->gravacaoParcialAdiada = false;
    motor->_agendarPersistenciaParcial(*sessao);
  }
}

} // namespace

void MotorDeTurnos::_enfileirarPersistencia(SessaoDeConversa& sessao, Message& mensagem) {
  if (sessao.viva.get() == &mensagem) _atualizarPartesVivas(sessao);
  bool comMidia = false;
  for (const auto& a : mensagem.acoes) comMidia = comMidia || !a.midias().empty();
  if (comMidia) mensagem.acoes = protegerAcoesDaIa(mensagem.acoes);
  VigiaDeTravamento::instance().marcar("persistir");
  auto cadeia = sessao.gravacoes;
  if (cadeia->ociosa()) cadeia->vazia = Sinal();
  cadeia->pendentes.push_back(mensagem);
  if (!cadeia->gravando) {
    gravacoes_.disparar(escreverCadeia(cadeia, this, app().db, &sessao, sessao.descartada), "gravar a resposta");
  }
}

base::Tarefa<void> MotorDeTurnos::_persistirMensagemAgora(SessaoDeConversa& sessao, Message& mensagem) {
  if (sessao.temporizadorDePersistencia) {
    _relogio().cancelar(sessao.temporizadorDePersistencia);
    sessao.temporizadorDePersistencia = 0;
  }
  sessao.gravacaoParcialAdiada = false;
  if (sessao.viva.get() == &mensagem) _atualizarPartesVivas(sessao);
  auto cadeia = sessao.gravacoes;
  const base::Cancelamento descartada = sessao.descartada;
  if (!cadeia->ociosa()) {
    const Sinal vazia = cadeia->vazia;
    co_await vazia.esperar();
  }
  auto linha = turnos::linhaFora(mensagem);
  auto escrita = app().db.upsertMessageRow(co_await std::move(linha));
  co_await std::move(escrita);
  if (!descartada.cancelado()) ++sessao.escritas;
}

void MotorDeTurnos::_cancelarTemporizadoresDaSessao(SessaoDeConversa& sessao) { sessao.cancelarTemporizadores(); }

base::Tarefa<void> MotorDeTurnos::drenarPersistenciaPendente() {
  for (auto& [id, s] : sessoes) {
    if (s) s->cancelarTemporizadores();
  }
  // 10 s unless a test shortens it; the shutdown has waited as long already.
  const auto prazo = std::chrono::steady_clock::now() + app().esperaDasSessoesNoEncerramento;
  for (;;) {
    bool andando = posResposta_.emAndamento() > 0;
    for (const auto& [id, s] : sessoes) andando = andando || (s && (s->gerando || s->finalizando));
    if (!andando || std::chrono::steady_clock::now() >= prazo) break;
    co_await base::esperar(50ms);
  }
  std::vector<std::pair<std::shared_ptr<CadeiaDeGravacoes>, Sinal>> cadeias;
  for (const auto& [id, s] : sessoes) {
    if (s && !s->gravacoes->ociosa()) cadeias.emplace_back(s->gravacoes, s->gravacoes->vazia);
  }
  for (auto& [cadeia, vazia] : cadeias) co_await vazia.esperar();
}

} // namespace zerezi
