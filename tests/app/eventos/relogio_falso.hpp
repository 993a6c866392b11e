#pragma once
// A clock for the account's timers that moves only when told.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/estado/familias/eventos_relogio.hpp"
#include "tests/comum/laco.hpp"

namespace teste {

class RelogioFalso : public zerezi::RelogioDaConta {
public:
  Instante agora() const override { return agora_; }

  zerezi::Agendado agendar(std::chrono::milliseconds espera, std::function<void()> fn) override {
    const std::uint64_t id = ++ultimo_;
    pendentes_->push_back({agora_ + espera, id, std::move(fn)});
    return zerezi::Agendado([p = std::weak_ptr<std::vector<Pendente>>(pendentes_), id] {
      if (auto l = p.lock()) std::erase_if(*l, [id](const Pendente& x) { return x.id == id; });
    });
  }

  // Moves time on by `quanto`, firing what falls due in order; the main loop
  // turns a little after each firing so the work it starts can go on.
  void avancar(std::chrono::milliseconds quanto) {
    const Instante fim = agora_ + quanto;
    for (;;) {
      auto it = std::min_element(pendentes_->begin(), pendentes_->end(),
                                 [](const Pendente& a, const Pendente& b) { return a.quando < b.quando; });
      if (it == pendentes_->end() || it->quando > fim) break;
      agora_ = std::max(agora_, it->quando);
      auto fn = std::move(it->fn);
      pendentes_->erase(it);
      fn();
      girar(std::chrono::milliseconds(20));
    }
    agora_ = fim;
  }

  // What is pending, as waits from now, soonest first.
  std::vector<std::chrono::milliseconds> esperas() const {
    std::vector<std::chrono::milliseconds> r;
    for (const auto& p : *pendentes_)
      r.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(p.quando - agora_));
    std::sort(r.begin(), r.end());
    return r;
  }

private:
  struct Pendente {
    Instante quando;
    std::uint64_t id;
    std::function<void()> fn;
  };
  Instante agora_ = std::chrono::system_clock::from_time_t(1'700'000'000);
  std::uint64_t ultimo_ = 0;
  std::shared_ptr<std::vector<Pendente>> pendentes_ = std::make_shared<std::vector<Pendente>>();
};

} // namespace teste
