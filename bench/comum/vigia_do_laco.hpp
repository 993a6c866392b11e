#pragma once
// The longest the main loop went without running a 4 ms tick, while alive;
// from the first tick on, so the caller's own start-up call is not counted.
#include <algorithm>
#include <chrono>

#include <glib.h>

namespace bancada {

class VigiaDoLaco {
public:
  using Relogio = std::chrono::steady_clock;
  VigiaDoLaco() : ultimo_(Relogio::now()) { id_ = g_timeout_add(4, &VigiaDoLaco::tique, this); }
  ~VigiaDoLaco() { g_source_remove(id_); }
  VigiaDoLaco(const VigiaDoLaco&) = delete;
  VigiaDoLaco& operator=(const VigiaDoLaco&) = delete;
  double maiorMs() const { return std::chrono::duration<double, std::milli>(maior_).count(); }

private:
  static gboolean tique(gpointer p) {
    auto* v = static_cast<VigiaDoLaco*>(p);
    const auto agora = Relogio::now();
    if (v->tiques_++ > 0) v->maior_ = std::max(v->maior_, agora - v->ultimo_);
    v->ultimo_ = agora;
    return G_SOURCE_CONTINUE;
  }
  guint id_ = 0;
  Relogio::time_point ultimo_;
  long tiques_ = 0;
  Relogio::duration maior_{};
};

} // namespace bancada
