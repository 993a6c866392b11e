#include "core/filas/estado_filas_prompts.hpp"

#include <memory>

namespace zerezi {

EstadoFilasPrompts::EstadoFilasPrompts() : temporizadores_(std::make_unique<base::EscopoDeTarefas>()) {}
EstadoFilasPrompts::~EstadoFilasPrompts() = default;

void EstadoFilasPrompts::limpar() {
  ++geracao_;
  temporizadores_ = std::make_unique<base::EscopoDeTarefas>();
}

// Shared queues need the paired queue channel, which arrives with the
// shared-queue client.
base::Tarefa<void> FilasDePrompts::prepararFilaCompartilhada(const Conversation&) { co_return; }

} // namespace zerezi
