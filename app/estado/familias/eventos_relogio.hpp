#pragma once
// The clock and the one-shot timers of the account's background work (the
// event stream's reconnect, the device heartbeat). Tests put a fake clock in
// its place and move time by hand.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace zerezi {

// A pending timer; dropping it, or cancelar(), stops it. A handle whose
// timer fired stays set until its owner drops it.
class Agendado {
public:
  Agendado() = default;
  explicit Agendado(std::function<void()> cancelar) : cancelar_(std::move(cancelar)) {}
  Agendado(Agendado&& o) noexcept : cancelar_(std::exchange(o.cancelar_, {})) {}
  Agendado& operator=(Agendado&& o) noexcept {
    if (this != &o) {
      cancelar();
      cancelar_ = std::exchange(o.cancelar_, {});
    }
    return *this;
  }
  ~Agendado() { cancelar(); }

  void cancelar() noexcept {
    if (auto c = std::exchange(cancelar_, {})) c();
  }
  explicit operator bool() const noexcept { return static_cast<bool>(cancelar_); }

private:
  std::function<void()> cancelar_;
};

class RelogioDaConta {
public:
  using Instante = std::chrono::system_clock::time_point;

  virtual ~RelogioDaConta() = default;
  virtual Instante agora() const;
  // Calls `fn` once on the main loop after `espera`, unless the handle is
  // dropped first. Dropping the handle inside `fn` is allowed.
  virtual Agendado agendar(std::chrono::milliseconds espera, std::function<void()> fn);
};

} // namespace zerezi
