#pragma once
// Awaits the close of floating content: resumes the awaiting task from the
// main loop, never inside the signal that closed it; a destroyed task is not
// resumed.
#include <glib.h>

#include <coroutine>
#include <functional>
#include <memory>
#include <utility>

namespace zerezi::largura {

struct EsperaDoFechamento {
  struct Estado {
    std::coroutine_handle<> h;
    bool fechado = false;
  };
  std::shared_ptr<Estado> estado = std::make_shared<Estado>();

  EsperaDoFechamento() = default;
  EsperaDoFechamento(const EsperaDoFechamento&) = delete;
  EsperaDoFechamento& operator=(const EsperaDoFechamento&) = delete;
  ~EsperaDoFechamento() { estado->h = {}; }
  bool await_ready() const noexcept { return estado->fechado; }
  void await_suspend(std::coroutine_handle<> h) { estado->h = h; }
  void await_resume() const noexcept {}

  // The notice to call when the content closed; calling it again is harmless.
  std::function<void()> aviso() {
    std::weak_ptr<Estado> fraco = estado;
    return [fraco] {
      auto e = fraco.lock();
      if (!e || e->fechado) return;
      e->fechado = true;
      auto* copia = new std::weak_ptr<Estado>(e);
      g_idle_add_full(
          G_PRIORITY_DEFAULT,
          +[](gpointer d) -> gboolean {
            auto* w = static_cast<std::weak_ptr<Estado>*>(d);
            if (auto e = w->lock(); e && e->h) {
              auto h = std::exchange(e->h, {});
              h.resume();
            }
            return G_SOURCE_REMOVE;
          },
          copia, [](gpointer d) { delete static_cast<std::weak_ptr<Estado>*>(d); });
    };
  }
};

} // namespace zerezi::largura
