#include "app/turnos/relogio_do_turno.hpp"

#include <map>
#include <memory>

#include <glib.h>

namespace zerezi {

namespace {

class RelogioGlib final : public RelogioDoTurno {
public:
  Id agendar(std::chrono::milliseconds espera, std::function<void()> fn) override {
    auto* dado = new Dado{this, 0, std::move(fn)};
    const auto ms = espera.count() < 0 ? 0 : static_cast<guint>(espera.count());
    dado->id = g_timeout_add_full(G_PRIORITY_DEFAULT, ms, &RelogioGlib::aoVencer, dado, nullptr);
    vivos_[dado->id] = dado;
    return dado->id;
  }

  void cancelar(Id id) override {
    auto it = vivos_.find(id);
    if (it == vivos_.end()) return;
    delete it->second;
    vivos_.erase(it);
    g_source_remove(id);
  }

private:
  struct Dado {
    RelogioGlib* dono;
    Id id;
    std::function<void()> fn;
  };

  static gboolean aoVencer(gpointer p) {
    std::unique_ptr<Dado> dado(static_cast<Dado*>(p));
    dado->dono->vivos_.erase(dado->id);
    // The source goes with this return; the callback may schedule again.
    auto fn = std::move(dado->fn);
    if (fn) fn();
    return G_SOURCE_REMOVE;
  }

  std::map<Id, Dado*> vivos_;
};

} // namespace

RelogioDoTurno& RelogioDoTurno::doSistema() {
  static RelogioGlib* relogio = new RelogioGlib(); // lives to the end of the process
  return *relogio;
}

} // namespace zerezi
