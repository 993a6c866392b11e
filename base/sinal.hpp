#pragma once
// A one-shot signal: tasks wait on it until it is fired once; a wait that
// starts after the firing does not suspend. Waiters resume on the main loop,
// never inside disparar(), so the firing code finishes first.
#include <coroutine>
#include <memory>
#include <utility>

namespace base {

class Sinal {
public:
  Sinal();
  ~Sinal();
  Sinal(const Sinal&) = delete;
  Sinal& operator=(const Sinal&) = delete;

  void disparar();
  bool disparado() const noexcept;

  class Espera {
  public:
    explicit Espera(std::shared_ptr<struct EstadoDoSinal> estado) : estado_(std::move(estado)) {}
    // A waiter destroyed while suspended (its task dropped) leaves the list.
    ~Espera();
    Espera(const Espera&) = delete;
    Espera& operator=(const Espera&) = delete;
    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}

  private:
    friend struct EstadoDoSinal;
    std::shared_ptr<struct EstadoDoSinal> estado_;
    std::coroutine_handle<> h_;
  };
  // co_await sinal.esperar(); the signal may be destroyed while waited on
  // (the waiter then resumes as if it fired).
  Espera esperar() const { return Espera{estado_}; }

private:
  std::shared_ptr<struct EstadoDoSinal> estado_;
};

} // namespace base
