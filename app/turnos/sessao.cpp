// The live sessions of the conversations and what the screens read of them.
#include <algorithm>

#include <glib.h>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/turnos/relogio_do_turno.hpp"
#include "app/turnos/turno_privado.hpp"
#include "core/tarefas/trabalho_na_lista.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

base::Tarefa<void> Sinal::esperar() const {
  if (dado()) co_return;
  const base::Cancelamento t = t_;
  while (!t.cancelado()) {
    try {
      co_await base::esperar(std::chrono::hours(1), t);
    } catch (const base::TarefaCancelada&) {
      break;
    }
  }
}

namespace turnos {
base::Tarefa<void> cederAoLaco() { co_await base::esperar(std::chrono::milliseconds(0)); }
} // namespace turnos

SessaoDeConversa::SessaoDeConversa() : gravacoes(std::make_shared<CadeiaDeGravacoes>()) {}

SessaoDeConversa::~SessaoDeConversa() {
  descartada.cancelar();
  cancelarTemporizadores();
}

void SessaoDeConversa::cancelarTemporizadores() {
  RelogioDoTurno& r = relogio ? *relogio : RelogioDoTurno::doSistema();
  if (temporizadorDePintura) r.cancelar(temporizadorDePintura);
  if (temporizadorDePersistencia) r.cancelar(temporizadorDePersistencia);
  temporizadorDePintura = 0;
  temporizadorDePersistencia = 0;
  gravacaoParcialAdiada = false;
}

RelogioDoTurno& MotorDeTurnos::_relogio() const { return relogio ? *relogio : RelogioDoTurno::doSistema(); }

SessaoDeConversa& MotorDeTurnos::_sessaoDe(const std::string& id) {
  auto& s = sessoes[id];
  if (!s) {
    s = std::make_unique<SessaoDeConversa>();
    ordemDasSessoes_.erase(std::remove(ordemDasSessoes_.begin(), ordemDasSessoes_.end(), id), ordemDasSessoes_.end());
    ordemDasSessoes_.push_back(id);
  }
  s->relogio = &_relogio();
  return *s;
}

namespace {

const SessaoDeConversa* sessaoEm(const std::map<std::string, std::unique_ptr<SessaoDeConversa>>& m,
                                 const std::string& id) {
  auto it = m.find(id);
  return it == m.end() ? nullptr : it->second.get();
}

bool ocupada(const SessaoDeConversa* s) { return s && (s->gerando || s->finalizando); }

} // namespace

SessaoDeConversa* MotorDeTurnos::_sessaoAtual() const {
  const auto& a = app();
  if (!nucleo(a).current) return nullptr;
  return const_cast<SessaoDeConversa*>(sessaoEm(sessoes, nucleo(a).current->id()));
}

bool MotorDeTurnos::conversaGerando(const std::string& id) const {
  const auto* s = sessaoEm(sessoes, id);
  return s && s->gerando;
}

bool MotorDeTurnos::_sessaoOcupada(const std::string& id) const { return ocupada(sessaoEm(sessoes, id)); }

bool MotorDeTurnos::_conversaOcupada(const std::string& id) const {
  if (_preparando.count(id) || _drenando.count(id)) return true;
  return _sessaoOcupada(id);
}

bool MotorDeTurnos::streaming() const {
  const auto* s = _sessaoAtual();
  return s && s->gerando && !s->cancelada;
}

std::optional<std::string> MotorDeTurnos::streamingMessageId() const {
  const auto* s = _sessaoAtual();
  return s ? s->mensagemId : std::nullopt;
}

std::optional<std::string> MotorDeTurnos::streamingConversaId() const {
  for (const auto& id : ordemDasSessoes_) {
    if (conversaGerando(id)) return id;
  }
  return std::nullopt;
}

std::optional<std::string> MotorDeTurnos::mensagemEmStreamingDe(const std::string& id) const {
  const auto* s = sessaoEm(sessoes, id);
  return s ? s->mensagemId : std::nullopt;
}

const Message* MotorDeTurnos::mensagemViva(const std::string& id) const {
  auto it = sessoes.find(id);
  if (it == sessoes.end() || !it->second || !it->second->viva) return nullptr;
  _atualizarPartesVivas(*it->second);
  return it->second->viva.get();
}

const Message* MotorDeTurnos::respostaVivaDe(const std::string& id) const {
  if (!ocupada(sessaoEm(sessoes, id))) return nullptr;
  return mensagemViva(id);
}

std::optional<std::pair<std::string, std::int64_t>> MotorDeTurnos::escrevendoAgoraDe(const std::string& id) const {
  const auto* s = sessaoEm(sessoes, id);
  return ocupada(s) ? s->escrevendoAgora : std::nullopt;
}

std::optional<std::pair<std::string, std::int64_t>> MotorDeTurnos::escrevendoAgora() const {
  const auto& a = app();
  return nucleo(a).current ? escrevendoAgoraDe(nucleo(a).current->id()) : std::nullopt;
}

std::vector<std::pair<std::int64_t, std::string>>
MotorDeTurnos::ferramentasIntercaladasDe(const std::string& id) const {
  std::vector<std::pair<std::int64_t, std::string>> r;
  const auto* s = sessaoEm(sessoes, id);
  if (!ocupada(s)) return r;
  for (const auto& f : s->intercaladas) r.emplace_back(f.aposTexto, f.rotulo);
  return r;
}

std::vector<std::pair<std::int64_t, std::string>> MotorDeTurnos::ferramentasIntercaladas() const {
  const auto& a = app();
  if (!nucleo(a).current) return {};
  return ferramentasIntercaladasDe(nucleo(a).current->id());
}

std::vector<std::string> MotorDeTurnos::nomesDeFerramentasEmCursoDe(const std::string& id) const {
  std::vector<std::string> r;
  const auto* s = sessaoEm(sessoes, id);
  if (!ocupada(s)) return r;
  for (const auto& f : s->intercaladas) r.push_back(f.ferramenta);
  return r;
}

void MotorDeTurnos::_atualizarPartesVivas(SessaoDeConversa& sessao) {
  if (!sessao.partesAtrasadas || !sessao.viva) return;
  sessao.partesAtrasadas = false;
  auto& partes = sessao.viva->parts;
  std::vector<ContentPart> novas;
  novas.reserve(partes.size() + 1);
  if (!sessao.resposta.empty()) novas.push_back(ContentPart::text(sessao.resposta));
  for (auto& p : partes) {
    if (p.type() != "text") novas.push_back(std::move(p));
  }
  partes = std::move(novas);
}

std::unique_ptr<Message> MotorDeTurnos::_encerrarEstadoVisual(SessaoDeConversa& sessao) {
  if (sessao.temporizadorDePintura) {
    _relogio().cancelar(sessao.temporizadorDePintura);
    sessao.temporizadorDePintura = 0;
  }
  sessao.gerando = false;
  sessao.mensagemId.reset();
  if (sessao.viva) {
    _atualizarPartesVivas(sessao);
    sessao.ultimoDesfecho = sessao.viva->status == "failed" ? TrabalhoNaLista::falhou : TrabalhoNaLista::parado;
  }
  sessao.ferramentasEmCurso.clear();
  sessao.intercaladas.clear();
  sessao.escrevendoAgora.reset();
  return std::move(sessao.viva);
}

} // namespace zerezi
