#pragma once
// A probe of the main loop for benchmarks: calls `fn` about every
// millisecond while it returns true, so a long stretch of work shows as a gap
// between two calls.
#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>

#include <glib.h>

namespace bancada {

struct Sonda {
  std::function<bool()> fn;
  guint id = 0;
  explicit Sonda(std::function<bool()> f) : fn(std::move(f)) {
    id = g_timeout_add(
        1,
        [](gpointer p) -> gboolean {
          auto* s = static_cast<Sonda*>(p);
          if (s->fn()) return G_SOURCE_CONTINUE;
          s->id = 0;
          return G_SOURCE_REMOVE;
        },
        this);
  }
  ~Sonda() {
    if (id) g_source_remove(id);
  }
  Sonda(const Sonda&) = delete;
  Sonda& operator=(const Sonda&) = delete;
};

// The longest gap between two calls of the probe so far, in milliseconds.
struct MaiorLacuna {
  double ms = 0;
  std::chrono::steady_clock::time_point ultima = std::chrono::steady_clock::now();
  Sonda sonda{[this] {
    const auto agora = std::chrono::steady_clock::now();
    ms = std::max(ms, std::chrono::duration<double, std::milli>(agora - ultima).count());
    ultima = agora;
    return true;
  }};
};

} // namespace bancada
