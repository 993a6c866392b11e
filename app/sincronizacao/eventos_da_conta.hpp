#pragma once
// The service's event stream kept open while it should run: changes made on
// other devices arrive live and are applied as they come.
#include <memory>

#include "app/estado/familia.hpp"
#include "base/tarefa.hpp"
#include "llm/freio_de_recusa.hpp"

namespace zerezi {

class ProviderProfile;

class EventosDaConta : public FamiliaDoEstado<EventosDaConta> {
public:
  EventosDaConta();
  ~EventosDaConta();

  // Opens the stream when it should run and is not open.
  base::Tarefa<void> ligarEventos();
  base::Tarefa<void> _ligarEventos(const ProviderProfile* provedor);
  // Drops the stream and tries again in 5 s.
  void _religarEventos();
  // Drops the stream and any pending reconnect.
  void desligarEventos();

  // The event stream's refusal brake (reset on every account load).
  FreioDeRecusa freioDosEventos;
  // True from the first event received until the stream ends or is stopped.
  bool eventosConectados = false;

private:
  struct Internos;
  std::unique_ptr<Internos> internos_;
};

} // namespace zerezi
