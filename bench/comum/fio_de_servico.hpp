#pragma once
// A fake service on a thread and main context of its own, so its work never
// shows up as a gap of the application's loop. The body builds the fakes,
// hands over the address with `pronto`, calls `rodar` (which returns once
// parar() is called) and reads its counts before the fakes go.
#include <functional>
#include <future>
#include <string>
#include <thread>

#include <glib.h>

namespace bancada {

class FioDeServico {
public:
  using Pronto = std::function<void(std::string endereco)>;
  using Rodar = std::function<void()>;

  explicit FioDeServico(std::function<void(const Pronto&, const Rodar&)> corpo) {
    std::promise<std::string> endereco;
    auto futuro = endereco.get_future();
    fio_ = std::thread([this, corpo = std::move(corpo), &endereco] {
      GMainContext* ctx = g_main_context_new();
      g_main_context_push_thread_default(ctx);
      loop_ = g_main_loop_new(ctx, FALSE);
      corpo([&endereco](std::string e) { endereco.set_value(std::move(e)); }, [this] { g_main_loop_run(loop_); });
      g_main_context_pop_thread_default(ctx);
      g_main_context_unref(ctx);
    });
    endereco_ = futuro.get();
  }
  FioDeServico(const FioDeServico&) = delete;
  FioDeServico& operator=(const FioDeServico&) = delete;

  // Stops the loop and waits for the thread; what the body read is final then.
  void parar() {
    g_main_context_invoke(
        g_main_loop_get_context(loop_),
        [](gpointer l) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(l));
          return G_SOURCE_REMOVE;
        },
        loop_);
    fio_.join();
    g_main_loop_unref(loop_);
  }

  const std::string& endereco() const { return endereco_; }

private:
  std::thread fio_;
  GMainLoop* loop_ = nullptr;
  std::string endereco_;
};

} // namespace bancada
