#include "core/automacoes/automacoes.hpp"

namespace zerezi {

Automacoes& Automacoes::instance() {
  static Automacoes a;
  return a;
}

Automacoes::Automacoes() = default;
Automacoes::~Automacoes() = default;

base::Tarefa<void> Automacoes::carregar(Executor e, Portao p, std::string id,
                                        std::function<base::Tarefa<void>()> sincronizar) {
  executor = std::move(e);
  portao = std::move(p);
  idAparelho = std::move(id);
  sincronizarConta = std::move(sincronizar);
  // Stored automations arrive with the automations page; the timer already runs.
  if (!relogio_) {
    relogio_ = std::make_unique<base::EscopoDeTarefas>();
    pararRelogio_.emplace();
    relogio_->disparar(relogio(*pararRelogio_), "relógio das automações");
  }
  co_return;
}

base::Tarefa<void> Automacoes::relogio(base::Cancelamento parar) {
  for (;;) {
    co_await base::esperar(kIntervalo, parar);
    co_await verificarVencidas();
  }
}

// Nothing is due while no automation carries a schedule.
base::Tarefa<void> Automacoes::verificarVencidas() { co_return; }

base::Tarefa<void> Automacoes::encerrar() {
  if (pararRelogio_) pararRelogio_->cancelar();
  pararRelogio_.reset();
  relogio_.reset();
  co_return;
}

} // namespace zerezi
