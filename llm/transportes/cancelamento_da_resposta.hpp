#pragma once
// The cancellation of one answer. A token made from a parent is cancelled
// with it; cancelling a child leaves the parent alone. Copies share one
// state. Transports abort their HTTP exchange when it is cancelled.
#include <functional>

#include "base/cancelamento.hpp"

namespace zerezi {

class CancelamentoDaResposta {
public:
  CancelamentoDaResposta() = default;
  // A child of `pai`: cancelled at once when `pai` already is.
  explicit CancelamentoDaResposta(const CancelamentoDaResposta& pai, bool /*filho*/)
      : token_(pai.token_.filho()) {}
  static CancelamentoDaResposta filhoDe(const CancelamentoDaResposta* pai) {
    return pai ? CancelamentoDaResposta(*pai, true) : CancelamentoDaResposta();
  }

  // Idempotent: listeners run once.
  void cancelar() const { token_.cancelar(); }
  bool cancelado() const noexcept { return token_.cancelado(); }
  [[nodiscard]] base::Inscricao aoCancelar(std::function<void()> fn) const { return token_.aoCancelar(std::move(fn)); }

  // What the HTTP exchange and the waits are tied to.
  const base::Cancelamento& token() const noexcept { return token_; }

private:
  base::Cancelamento token_;
};

} // namespace zerezi
