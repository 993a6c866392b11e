#pragma once
// One libssh session and the one thread that uses it. Every libssh call of a
// connection (its shells, commands and SFTP channel) runs there, queued by
// the main loop; results come back through the main loop. Only the SSH
// client's own sources include this header.
#include <libssh/libssh.h>

#include <chrono>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace zerezi {
class ClienteSsh;
}

namespace zerezi::libssh {

// Runs `fn` on the main loop, from any thread.
void noLacoPrincipal(std::function<void()> fn);

// Something the session thread polls between jobs (a shell's output).
class Bomba {
public:
  virtual ~Bomba() = default;
  // False once it has ended; it is then dropped.
  virtual bool bombear() = 0;
  // The connection ended under it.
  virtual void perdida() = 0;
};

// Shared by the main-side handle and the thread.
struct Nucleo : std::enable_shared_from_this<Nucleo> {
  ssh_session sessao = nullptr;
  int acordar = -1; // eventfd that wakes the thread
  std::mutex trava;
  std::deque<std::function<void()>> fila;
  bool parar = false;
  // Thread only.
  bool conectada = false;
  std::vector<std::shared_ptr<Bomba>> bombas;
  // Main loop only: the connection ended by itself.
  std::function<void()> aoCair;
  bool caiu = false;

  void pedir(std::function<void()> trabalho);
  // On the thread: the session is gone; pumps end, the main loop is told.
  void perdida();
};

// The main loop's handle; the thread ends, closing the session, once the
// last handle is gone and its queued jobs have run.
class Sessao {
public:
  Sessao();
  ~Sessao();
  Sessao(const Sessao&) = delete;
  Sessao& operator=(const Sessao&) = delete;

  Nucleo& nucleo() { return *n_; }
  const std::shared_ptr<Nucleo>& compartilhado() const { return n_; }

  // Awaits `fn()` run on the session thread.
  template <typename F>
  auto executar(F fn);

private:
  std::shared_ptr<Nucleo> n_;
};

template <typename R>
class AguardaNaSessao {
public:
  using Guardado = std::conditional_t<std::is_void_v<R>, bool, R>;
  struct Estado {
    std::optional<Guardado> valor;
    std::exception_ptr erro;
    std::coroutine_handle<> retomar;
  };

  AguardaNaSessao(std::shared_ptr<Nucleo> n, std::function<R()> fn) : n_(std::move(n)), fn_(std::move(fn)) {}
  AguardaNaSessao(const AguardaNaSessao&) = delete;
  AguardaNaSessao& operator=(const AguardaNaSessao&) = delete;
  ~AguardaNaSessao() {
    if (e_) e_->retomar = {};
  }

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    e_->retomar = h;
    n_->pedir([e = e_, fn = std::move(fn_)]() mutable {
      try {
        if constexpr (std::is_void_v<R>) {
          fn();
          e->valor.emplace(true);
        } else {
          e->valor.emplace(fn());
        }
      } catch (...) {
        e->erro = std::current_exception();
      }
      noLacoPrincipal([e] {
        if (auto h = std::exchange(e->retomar, {})) h.resume();
      });
    });
  }
  R await_resume() {
    if (e_->erro) std::rethrow_exception(e_->erro);
    if constexpr (!std::is_void_v<R>) return std::move(*e_->valor);
  }

private:
  std::shared_ptr<Nucleo> n_;
  std::function<R()> fn_;
  std::shared_ptr<Estado> e_ = std::make_shared<Estado>();
};

// The session of a connection made on libssh; none for another client.
std::shared_ptr<Sessao> sessaoDe(ClienteSsh& cliente);

template <typename F>
auto Sessao::executar(F fn) {
  using R = std::invoke_result_t<F&>;
  return AguardaNaSessao<R>(n_, std::function<R()>(std::move(fn)));
}

} // namespace zerezi::libssh
