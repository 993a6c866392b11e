#include "base/sinal.hpp"

#include <algorithm>
#include <vector>

#include <glib.h>

namespace base {

struct EstadoDoSinal {
  bool disparado = false;
  bool agendado = false;
  std::vector<Sinal::Espera*> esperando;

  // Resumes, on the main loop, whoever still waits then.
  static gboolean retomar(gpointer d) {
    auto* s = static_cast<std::shared_ptr<EstadoDoSinal>*>(d);
    // One at a time from the list: a resumed task may drop another waiter.
    auto estado = *s;
    while (!estado->esperando.empty()) {
      auto* e = estado->esperando.front();
      estado->esperando.erase(estado->esperando.begin());
      std::exchange(e->h_, {}).resume();
    }
    return G_SOURCE_REMOVE;
  }
};

Sinal::Sinal() : estado_(std::make_shared<EstadoDoSinal>()) {}

Sinal::~Sinal() { disparar(); }

void Sinal::disparar() {
  if (estado_->disparado) return;
  estado_->disparado = true;
  if (estado_->esperando.empty()) return;
  g_idle_add_full(G_PRIORITY_DEFAULT, &EstadoDoSinal::retomar, new std::shared_ptr<EstadoDoSinal>(estado_),
                  [](gpointer d) { delete static_cast<std::shared_ptr<EstadoDoSinal>*>(d); });
}

bool Sinal::disparado() const noexcept { return estado_->disparado; }

Sinal::Espera::~Espera() {
  if (h_) std::erase(estado_->esperando, this);
}

bool Sinal::Espera::await_ready() const noexcept { return estado_->disparado; }

void Sinal::Espera::await_suspend(std::coroutine_handle<> h) {
  h_ = h;
  estado_->esperando.push_back(this);
}

} // namespace base
