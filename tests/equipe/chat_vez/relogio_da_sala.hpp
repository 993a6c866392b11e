#pragma once
// A clock for the shared chat whose time moves only when the main loop has
// gone quiet: then it jumps to the earliest wait and ends it. Waits keep
// their order, so a 40 s answer with 700 ms ticks runs in a few real seconds.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <glib.h>

#include "base/sinal.hpp"
#include "base/tarefa.hpp"
#include "equipe/chat_compartilhado.hpp"

namespace teste_vez {

class RelogioDaSala {
public:
  static constexpr std::chrono::milliseconds kTique{700};

  std::int64_t agora = 1'800'000'000'000;
  // What the service waited for, in order, the 700 ms ticks apart.
  std::vector<std::int64_t> esperas;
  int tiques = 0;
  // Told of each of the service's waits as it begins.
  std::function<void(std::int64_t)> aoEsperar;

  zerezi::ChatCompartilhado::Relogio relogio() {
    return {[this] { return agora; }, [this](std::chrono::milliseconds d) { return esperarPor(this, d, true); }};
  }

  // A wait of the test's own script, not counted among the service's.
  base::Tarefa<void> dormir(std::chrono::milliseconds d) { return esperarPor(this, d, false); }

  // Iterates the loop until `pronto`; each time nothing ran for a while,
  // time moves on to the earliest wait.
  bool rodarAte(const std::function<bool()>& pronto,
                std::chrono::milliseconds limite = std::chrono::milliseconds(30000)) {
    using Relogio = std::chrono::steady_clock;
    const auto fim = Relogio::now() + limite;
    auto quieto = Relogio::now();
    while (Relogio::now() < fim) {
      if (pronto()) return true;
      if (g_main_context_iteration(nullptr, FALSE)) {
        quieto = Relogio::now();
        continue;
      }
      if (Relogio::now() - quieto > std::chrono::milliseconds(40) && passar()) {
        quieto = Relogio::now();
        continue;
      }
      g_usleep(1000);
    }
    return pronto();
  }

private:
  static base::Tarefa<void> esperarPor(RelogioDaSala* r, std::chrono::milliseconds d, bool contar) {
    auto sinal = std::make_shared<base::Sinal>();
    if (contar && d == kTique) ++r->tiques;
    if (contar && d != kTique) {
      r->esperas.push_back(d.count());
      if (r->aoEsperar) r->aoEsperar(d.count());
    }
    r->fila_.emplace(r->agora + d.count(), sinal);
    auto espera = sinal->esperar();
    co_await espera;
  }

  bool passar() {
    if (fila_.empty()) return false;
    auto it = fila_.begin();
    if (it->first > agora) agora = it->first;
    auto sinal = it->second;
    fila_.erase(it);
    sinal->disparar();
    return true;
  }

  std::multimap<std::int64_t, std::shared_ptr<base::Sinal>> fila_;
};

} // namespace teste_vez
