#pragma once
// A turn clock that only moves when the test says so.
#include <chrono>
#include <functional>
#include <map>
#include <utility>

#include "app/turnos/relogio_do_turno.hpp"

namespace teste {

class RelogioFalsoDoTurno final : public zerezi::RelogioDoTurno {
public:
  Id agendar(std::chrono::milliseconds espera, std::function<void()> fn) override {
    const Id id = ++ultimo_;
    timers_.emplace(id, std::make_pair(agora_ + espera, std::move(fn)));
    return id;
  }
  void cancelar(Id id) override { timers_.erase(id); }

  // Fires, in order of their time, the timers due within `d`.
  void avancar(std::chrono::milliseconds d) {
    const auto alvo = agora_ + d;
    for (;;) {
      auto proximo = timers_.end();
      for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->second.first <= alvo && (proximo == timers_.end() || it->second.first < proximo->second.first))
          proximo = it;
      }
      if (proximo == timers_.end()) break;
      agora_ = proximo->second.first;
      auto fn = std::move(proximo->second.second);
      timers_.erase(proximo);
      fn();
    }
    agora_ = alvo;
  }
  std::size_t pendentes() const { return timers_.size(); }

private:
  std::chrono::milliseconds agora_{0};
  Id ultimo_ = 0;
  std::map<Id, std::pair<std::chrono::milliseconds, std::function<void()>>> timers_;
};

} // namespace teste
