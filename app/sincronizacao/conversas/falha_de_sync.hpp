#pragma once
// How the sync judges and reports a failure, and how a stream is dropped
// without a failure of its own.
#include <exception>
#include <optional>
#include <string>

#include "base/cancelamento.hpp"
#include "base/fluxo.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

// The connection itself failed (socket, TLS, HTTP client, reply head too late).
bool falhaDeRede(const std::exception_ptr& falha);
// The notice for the person when a sync run fails (translated).
std::string textoDaFalhaDeSync(const std::exception_ptr& falha);

namespace detalhe {
base::Tarefa<void> cancelamentoConcluido();
} // namespace detalhe

// Drops a stream and leaves none; never fails. Destroying the stream ends
// its producer and the request it waits on, and cannot throw.
template <typename T>
base::Tarefa<void> cancelarEmSilencio(std::optional<base::Fluxo<T>>& assinatura) {
  assinatura.reset();
  return detalhe::cancelamentoConcluido();
}

// The same for a stream stopped through its token (a failing cancel
// handler is logged by the token itself).
base::Tarefa<void> cancelarEmSilencio(std::optional<base::Cancelamento>& assinatura);

} // namespace zerezi
