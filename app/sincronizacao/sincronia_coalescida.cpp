#include "app/sincronizacao/sincronia_coalescida.hpp"

#include <utility>

#include "data/banco/espera_compartilhada.hpp"

namespace zerezi {

struct SincroniaCoalescida::Drenagem {
  banco::Sinal fim;
  std::exception_ptr falha;
};

SincroniaCoalescida::SincroniaCoalescida() = default;
SincroniaCoalescida::~SincroniaCoalescida() = default;

base::Tarefa<void> SincroniaCoalescida::executar(Trabalho job) {
  pendente_ = true;
  // Held here: the drain forgets it when it ends, maybe before we wait.
  auto d = emAndamento_;
  if (!d) {
    d = std::make_shared<Drenagem>();
    emAndamento_ = d;
    escopo_.disparar(_drenar(this, std::move(job), d), "sincronia coalescida");
  }
  auto espera = _aguardar(std::move(d));
  co_await std::move(espera);
}

base::Tarefa<void> SincroniaCoalescida::_drenar(SincroniaCoalescida* eu, Trabalho job, std::shared_ptr<Drenagem> d) {
  try {
    do {
      eu->pendente_ = false;
      auto passo = job();
      co_await std::move(passo);
    } while (eu->pendente_);
  } catch (...) {
    // A rerun asked for during the failed pass is dropped with it.
    d->falha = std::current_exception();
    eu->pendente_ = false;
  }
  if (eu->emAndamento_ == d) eu->emAndamento_.reset();
  d->fim.disparar();
}

base::Tarefa<void> SincroniaCoalescida::_aguardar(std::shared_ptr<Drenagem> d) {
  co_await d->fim.esperar();
  if (d->falha) std::rethrow_exception(d->falha);
}

} // namespace zerezi
