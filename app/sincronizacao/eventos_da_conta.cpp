#include "app/sincronizacao/eventos_da_conta.hpp"

#include "app/estado/app_state.hpp"

namespace zerezi {

struct EventosDaConta::Internos {};

EventosDaConta::EventosDaConta() : internos_(std::make_unique<Internos>()) {}
EventosDaConta::~EventosDaConta() = default;

base::Tarefa<void> EventosDaConta::ligarEventos() { co_return; }
base::Tarefa<void> EventosDaConta::_ligarEventos(const ProviderProfile*) { co_return; }
void EventosDaConta::_religarEventos() {}
void EventosDaConta::desligarEventos() {}

} // namespace zerezi
