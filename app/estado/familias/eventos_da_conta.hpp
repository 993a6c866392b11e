#pragma once
// The service's event stream kept open while it should run: changes made on
// other devices arrive live and are applied as they come.
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "app/estado/familias/eventos_relogio.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "llm/entorno/freio_de_recusa.hpp"
#include "sync/zu_registros.hpp"

namespace zerezi {

class ProviderProfile;
class ZiVidu;

class EventosDaConta : public FamiliaDoEstado<EventosDaConta> {
public:
  static constexpr std::chrono::seconds kEsperaParaReligar{5};

  EventosDaConta();
  ~EventosDaConta();

  // Opens the stream when it should run and is not open.
  base::Tarefa<void> ligarEventos();
  base::Tarefa<void> _ligarEventos(const ProviderProfile* provedor);
  // Drops the stream and tries again in 5 s.
  void _religarEventos();
  // Drops the stream and any pending reconnect.
  void desligarEventos();
  // The next connection starts from the beginning of the account's events.
  void _esquecerCursorDosEventos();

  bool eventosAbertos() const;
  bool ligandoEventos() const;
  bool religacaoDosEventosPendente() const;

  // The event stream's refusal brake (reset on every account load).
  FreioDeRecusa freioDosEventos;
  // True from the first event received until the stream ends or is stopped.
  bool eventosConectados = false;
  // Sent with every connection; belongs to the key it was read under.
  std::int64_t cursorDosEventos = 0;

  // Time and timers of the stream and the device heartbeat; tests use a fake.
  std::shared_ptr<RelogioDaConta> relogioDaConta = std::make_shared<RelogioDaConta>();
  // Where a changed conversation and a changed shared queue are handed; empty
  // means the application's own (the pull of one conversation, the prompt queues).
  std::function<base::Tarefa<void>(const ProviderProfile*, ZiVidu, std::string, std::int64_t)> _puxarPeloFluxo;
  std::function<base::Tarefa<void>(std::string)> _filaPeloFluxo;

private:
  struct Conexao;
  struct Internos;

  base::Tarefa<void> _lerFluxo(std::shared_ptr<Conexao> conexao, base::Fluxo<ZuEvent> fluxo);
  base::Tarefa<void> _tratarEvento(std::shared_ptr<Conexao> conexao, ZuEvent evento);
  void _soltarConexao();
  void _agendarReligacao(std::chrono::milliseconds espera);

  std::unique_ptr<Internos> internos_;
};

// The family inside the one state, for callers that include only this header.
EventosDaConta& eventosDaConta(AppState& estado);
const EventosDaConta& eventosDaConta(const AppState& estado);

} // namespace zerezi
