#pragma once
// Something that completes once and that any number of tasks may await;
// awaiting after completion returns at once. Waiters resume from the main
// loop, never inside concluir(), and a waiter destroyed while suspended is
// simply forgotten.
#include <coroutine>
#include <memory>
#include <vector>

namespace zerezi {

class Conclusao {
  struct Estado {
    bool feito = false;
    bool agendado = false;
    std::vector<std::coroutine_handle<>> esperando;
  };

public:
  Conclusao() : e_(std::make_shared<Estado>()) {}

  bool concluida() const { return e_->feito; }
  void concluir();

  class Aguardador {
  public:
    explicit Aguardador(std::shared_ptr<Estado> e) : e_(std::move(e)) {}
    ~Aguardador();
    Aguardador(const Aguardador&) = delete;
    Aguardador& operator=(const Aguardador&) = delete;
    bool await_ready() const noexcept { return e_->feito; }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}

  private:
    std::shared_ptr<Estado> e_;
    std::coroutine_handle<> h_;
  };

  Aguardador operator co_await() const { return Aguardador(e_); }

private:
  static int aoRetomar(void* dado);
  std::shared_ptr<Estado> e_;
};

} // namespace zerezi
