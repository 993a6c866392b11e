#include "app/estado/familias/eventos_da_conta.hpp"

#include <glib.h>

#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/desktop/push_zerezi.hpp"
#include "app/estado/app_state.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"
#include "sync/leitor_de_eventos.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

// What one connection was opened with; its handlers keep it alive.
struct EventosDaConta::Conexao {
  std::shared_ptr<const ProviderProfile> provedor;
  std::shared_ptr<const ZiVidu> cliente;
  std::string identidade;
  std::uint64_t geracaoDasFilas = 0;
  std::optional<std::string> contaId;
  base::Cancelamento parar;
};

struct EventosDaConta::Internos {
  std::shared_ptr<Conexao> conexao;
  Agendado religacao;
  bool ligando = false;
  // The key identity the cursor was read under.
  std::optional<std::string> identidadeDoCursor;
  // Raised by every stop: a connection being prepared then gives up.
  std::uint64_t desligamentos = 0;
  // Declared last, so its frames go before what they use.
  base::EscopoDeTarefas tarefas;
};

EventosDaConta::EventosDaConta() : internos_(std::make_unique<Internos>()) {}
EventosDaConta::~EventosDaConta() = default;

bool EventosDaConta::eventosAbertos() const { return internos_->conexao != nullptr; }
bool EventosDaConta::ligandoEventos() const { return internos_->ligando; }
bool EventosDaConta::religacaoDosEventosPendente() const { return static_cast<bool>(internos_->religacao); }

void EventosDaConta::_esquecerCursorDosEventos() {
  cursorDosEventos = 0;
  internos_->identidadeDoCursor.reset();
}

base::Tarefa<void> EventosDaConta::ligarEventos() {
  auto& s = app();
  const ProviderProfile* provedor = s.syncProvider();
  if (!provedor || internos_->conexao || !s.store.tempoReal() || internos_->ligando) co_return;
  internos_->ligando = true;
  try {
    auto ligar = _ligarEventos(provedor);
    co_await std::move(ligar);
  } catch (...) {
    internos_->ligando = false;
    throw;
  }
  internos_->ligando = false;
}

base::Tarefa<void> EventosDaConta::_ligarEventos(const ProviderProfile* provedor) {
  if (!provedor) co_return;
  auto& s = app();
  // A copy: the provider list may change while the stream is open.
  auto perfil = std::make_shared<const ProviderProfile>(*provedor);
  const std::uint64_t desligamentos = internos_->desligamentos;

  auto leitura = s.keyOf(perfil->id());
  const std::string chave = co_await std::move(leitura);
  if (chave.empty()) co_return;
  auto calculo = s.identidadeDaChave(*perfil);
  const std::string identidade = co_await std::move(calculo);
  // Stopped (paused window, sign-out) while the key was read: a stream
  // opened now would outlive the stop, possibly for the account that left.
  if (internos_->desligamentos != desligamentos || internos_->conexao) co_return;

  // A cursor read under another account would skip or replay the wrong events.
  if (internos_->identidadeDoCursor && *internos_->identidadeDoCursor != identidade) cursorDosEventos = 0;
  internos_->identidadeDoCursor = identidade;

  const auto agora = relogioDaConta->agora();
  if (!freioDosEventos.podeTentar(identidade, agora)) {
    const auto libera = freioDosEventos.liberaEm();
    if (libera && !internos_->religacao) {
      const auto falta = std::chrono::ceil<std::chrono::milliseconds>(*libera - agora);
      _agendarReligacao(falta + std::chrono::seconds(1));
    }
    co_return;
  }

  auto conexao = std::make_shared<Conexao>();
  conexao->provedor = perfil;
  conexao->cliente = std::make_shared<const ZiVidu>(perfil->baseUrl, chave, ZiVidu::limitePadrao);
  conexao->identidade = identidade;
  conexao->geracaoDasFilas = s.estadoFilas.geracao();
  if (s.conta) conexao->contaId = s.conta->id;
  internos_->conexao = conexao;
  auto fluxo = eventos(*conexao->cliente, cursorDosEventos);
  internos_->tarefas.disparar(_lerFluxo(conexao, std::move(fluxo)), "ler os eventos da conta");
}

base::Tarefa<void> EventosDaConta::_lerFluxo(std::shared_ptr<Conexao> conexao, base::Fluxo<ZuEvent> fluxo) {
  std::exception_ptr falha;
  try {
    for (;;) {
      std::optional<ZuEvent> evento = co_await fluxo.proximo(conexao->parar);
      // A value may arrive just after the stop; it belongs to nobody now.
      if (conexao->parar.cancelado() || internos_->conexao != conexao) co_return;
      if (!evento) break;
      // Not awaited: one slow fetch must not hold the events behind it.
      internos_->tarefas.disparar(_tratarEvento(conexao, std::move(*evento)), "tratar um evento da conta");
    }
  } catch (const base::TarefaCancelada&) {
    co_return;
  } catch (...) {
    falha = std::current_exception();
  }
  if (internos_->conexao != conexao) co_return;
  if (falha) {
    freioDosEventos.registrar(conexao->identidade, relogioDaConta->agora(), falha);
    try {
      std::rethrow_exception(falha);
    } catch (const std::exception& e) {
      g_message("[tempo-real] o fluxo de eventos falhou: %s", e.what());
    } catch (...) {
      g_message("[tempo-real] o fluxo de eventos falhou");
    }
  }
  _religarEventos();
}

base::Tarefa<void> EventosDaConta::_tratarEvento(std::shared_ptr<Conexao> conexao, ZuEvent evento) {
  auto& s = app();
  eventosConectados = true;
  s.marcarRedeOk();
  freioDosEventos.registrar(conexao->identidade, relogioDaConta->agora());

  const std::string& nome = evento.nome();
  if (nome == "conversation.updated") {
    const std::int64_t revisao = evento.revision();
    // Followed even when lower: the service's order is the one that counts.
    if (revisao >= 1) cursorDosEventos = revisao;
    if (_puxarPeloFluxo) {
      auto puxar = _puxarPeloFluxo(conexao->provedor.get(), *conexao->cliente, evento.id(), revisao);
      co_await std::move(puxar);
    } else {
      auto puxar = s._puxarUma(conexao->provedor.get(), *conexao->cliente, evento.id(), revisao);
      co_await std::move(puxar);
    }
  } else if (nome == "prompt_queue.updated") {
    std::optional<std::string> contaAtual;
    if (s.conta) contaAtual = s.conta->id;
    // Queues cleared or another account since the connection: not ours any more.
    if (s.estadoFilas.geracao() != conexao->geracaoDasFilas || contaAtual != conexao->contaId) co_return;
    if (_filaPeloFluxo) {
      auto reagir = _filaPeloFluxo(evento.id());
      co_await std::move(reagir);
    } else {
      auto reagir = s._filaMudouPeloEvento(evento.id());
      co_await std::move(reagir);
    }
  } else if (nome == "conversation.deleted") {
    auto aplicar = s.aplicarExclusaoRemota(ZuDeletedConversation::fromJson(evento.data()));
    co_await std::move(aplicar);
  } else if (nome == "push") {
    // A notice of the account for its devices; not one for an account that left.
    if (!s.conta || s.conta->id != conexao->contaId) co_return;
    auto receber = PushZerezi::instance().receberDoServico(evento.data());
    co_await std::move(receber);
  } else if (nome == "ready") {
    const auto cursor = AppState::_num(&evento.data(), {"cursor"}).value_or(0);
    if (cursor > cursorDosEventos) cursorDosEventos = cursor;
  }
  s.notifyListeners();
}

void EventosDaConta::_soltarConexao() {
  if (auto conexao = std::exchange(internos_->conexao, nullptr)) conexao->parar.cancelar();
}

void EventosDaConta::_agendarReligacao(std::chrono::milliseconds espera) {
  internos_->religacao = relogioDaConta->agendar(espera, [this] {
    internos_->religacao = Agendado();
    internos_->tarefas.disparar(ligarEventos(), "religar os eventos da conta");
  });
}

void EventosDaConta::_religarEventos() {
  eventosConectados = false;
  _soltarConexao();
  internos_->religacao.cancelar();
  _agendarReligacao(kEsperaParaReligar);
  app().notifyListeners();
}

void EventosDaConta::desligarEventos() {
  ++internos_->desligamentos;
  _soltarConexao();
  internos_->religacao.cancelar();
  eventosConectados = false;
}

} // namespace zerezi
