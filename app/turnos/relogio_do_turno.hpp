#pragma once
// The timers of a turn (repaint, partial save, stall guard, silence) go
// through one clock, so that tests can move time by hand.
#include <chrono>
#include <functional>

namespace zerezi {

class RelogioDoTurno {
public:
  using Id = unsigned int;

  virtual ~RelogioDoTurno() = default;
  // Calls `fn` once after `espera`, from the main loop; never gives 0.
  virtual Id agendar(std::chrono::milliseconds espera, std::function<void()> fn) = 0;
  // Forgets a timer that has not fired; 0 or a fired one does nothing.
  virtual void cancelar(Id id) = 0;

  // GLib timeouts of the default main context.
  static RelogioDoTurno& doSistema();
};

} // namespace zerezi
