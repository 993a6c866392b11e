#pragma once
// Cancellation tokens. Copies share one state; a child is cancelled with its
// parent, never the other way round. Safe from any thread: callbacks run on
// the thread that cancels, which is why the waits in tarefa.hpp never resume
// from a callback but from the main loop.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

#include "base/tipos_gio.hpp"

namespace base {

// Raised in a task whose wait was cancelled.
class TarefaCancelada : public std::runtime_error {
public:
  TarefaCancelada() : std::runtime_error("operation cancelled") {}
};

namespace detalhe {
struct EstadoDeCancelamento;
}

// Keeps a cancel callback registered; dropping it unregisters the callback.
// A cancel that is already running on another thread may still call it once.
class Inscricao {
public:
  Inscricao() = default;
  Inscricao(Inscricao&& o) noexcept;
  Inscricao& operator=(Inscricao&& o) noexcept;
  ~Inscricao();

private:
  friend class Cancelamento;
  Inscricao(std::weak_ptr<detalhe::EstadoDeCancelamento> estado, std::uint64_t id)
      : estado_(std::move(estado)), id_(id) {}
  void desfazer() noexcept;

  std::weak_ptr<detalhe::EstadoDeCancelamento> estado_;
  std::uint64_t id_ = 0;
};

class Cancelamento {
public:
  // A new token, not cancelled.
  Cancelamento();

  // Idempotent.
  void cancelar() const;
  bool cancelado() const noexcept;

  // A new token cancelled when this one is (at once if it already is).
  Cancelamento filho() const;

  // Calls fn once when this token is cancelled, or now if it already is.
  [[nodiscard]] Inscricao aoCancelar(std::function<void()> fn) const;

  // Cancelled with this token; valid while any copy of it lives.
  GCancellable* gio() const;

private:
  explicit Cancelamento(std::shared_ptr<detalhe::EstadoDeCancelamento> estado)
      : estado_(std::move(estado)) {}

  std::shared_ptr<detalhe::EstadoDeCancelamento> estado_;
};

} // namespace base
