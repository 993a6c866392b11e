#pragma once
// An asynchronous stream of values: a coroutine that co_yields values and
// co_awaits anything a Tarefa may await, read one value at a time.
//
//   base::Fluxo<int> contar() { co_yield 1; co_await base::esperar(10ms); co_yield 2; }
//   auto f = contar();
//   while (auto v = co_await f.proximo()) usar(*v);
//
// Lazy and single-reader: nothing runs before the first proximo(), and each
// value is handed over before the producer goes on. Destroying the stream
// destroys the producer's frame and whatever it waits on (the waits of
// tarefa.hpp cope with that), which is how a reader stops a request in
// flight. An exception of the producer reaches the reader from proximo().
#include <coroutine>
#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "base/cancelamento.hpp"
#include "base/tarefa.hpp"

namespace base {

template <typename T>
class [[nodiscard]] Fluxo {
  static_assert(!std::is_reference_v<T>, "a stream yields values, not references");

public:
  struct promise_type : detalhe::PromessaComZona {
    std::optional<T> valor;
    std::exception_ptr excecao;
    std::coroutine_handle<> leitor;
    // Set while proximo() is resuming the producer: a value or an end
    // reached then goes back to proximo(), which returns without suspending.
    bool partindo = false;
    bool pronto = false;

    Fluxo get_return_object() noexcept {
      return Fluxo(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    struct Entrega {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        auto& p = h.promise();
        p.sairDaZona();
        p.pronto = true;
        if (p.partindo || !p.leitor) return std::noop_coroutine();
        return std::exchange(p.leitor, {});
      }
      void await_resume() noexcept { p->entrarNaZona(); }
      promise_type* p;
    };
    Entrega final_suspend() noexcept { return {this}; }
    Entrega yield_value(T v) {
      valor.emplace(std::move(v));
      return {this};
    }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { excecao = std::current_exception(); }
  };

  Fluxo() = default;
  Fluxo(Fluxo&& o) noexcept : h_(std::exchange(o.h_, {})), abandonado_(o.abandonado_) {}
  Fluxo& operator=(Fluxo&& o) noexcept {
    if (this != &o) {
      destruir();
      h_ = std::exchange(o.h_, {});
      abandonado_ = o.abandonado_;
    }
    return *this;
  }
  ~Fluxo() { destruir(); }

  // True once the producer ended, failed or was given up.
  bool terminado() const noexcept { return !h_ || h_.done() || abandonado_; }

private:
  class Leitura {
  public:
    Leitura(Fluxo* f, std::optional<Cancelamento> c) : f_(f), cancelamento_(std::move(c)) {}
    ~Leitura() {
      // A reader destroyed while waiting must never be resumed.
      if (esperando_ && f_->h_) f_->h_.promise().leitor = {};
    }
    Leitura(const Leitura&) = delete;
    Leitura& operator=(const Leitura&) = delete;

    bool await_ready() const {
      if (f_->abandonado_) throw std::logic_error("reading a stream that was given up");
      if (cancelamento_ && cancelamento_->cancelado()) {
        cancelada_ = true;
        return true;
      }
      return !f_->h_ || f_->h_.done();
    }
    bool await_suspend(std::coroutine_handle<> quem) {
      auto& p = f_->h_.promise();
      p.leitor = quem;
      p.pronto = false;
      p.partindo = true;
      f_->h_.resume();
      p.partindo = false;
      if (p.pronto) {
        p.leitor = {};
        return false;
      }
      esperando_ = true;
      quem_ = quem;
      if (cancelamento_) vigia_.vigiar(*cancelamento_, &Leitura::aoCancelar, this);
      return true;
    }
    std::optional<T> await_resume() {
      esperando_ = false;
      vigia_.parar();
      if (cancelada_) {
        if (f_->h_ && !f_->h_.done()) {
          f_->h_.promise().leitor = {};
          f_->abandonado_ = true;
        }
        throw TarefaCancelada();
      }
      if (!f_->h_) return std::nullopt;
      auto& p = f_->h_.promise();
      if (p.excecao) std::rethrow_exception(std::exchange(p.excecao, {}));
      if (f_->h_.done()) return std::nullopt;
      std::optional<T> v = std::move(p.valor);
      p.valor.reset();
      return v;
    }

  private:
    static void aoCancelar(void* dado) {
      auto* l = static_cast<Leitura*>(dado);
      if (!l->esperando_) return;
      l->cancelada_ = true;
      l->f_->h_.promise().leitor = {};
      l->quem_.resume();
    }

    Fluxo* f_;
    std::optional<Cancelamento> cancelamento_;
    detalhe::VigiaDeCancelamento vigia_;
    std::coroutine_handle<> quem_;
    mutable bool cancelada_ = false;
    bool esperando_ = false;
  };

public:
  // The next value, or none at the end. Rethrows the producer's exception.
  Leitura proximo() { return Leitura(this, std::nullopt); }
  // The same, but a cancel of `c` while waiting resumes the reader with
  // TarefaCancelada at once and gives the producer up (destroy the stream
  // to stop it): a race between the next value and a deadline.
  Leitura proximo(const Cancelamento& c) { return Leitura(this, c); }

private:
  explicit Fluxo(std::coroutine_handle<promise_type> h) : h_(h) {}
  void destruir() noexcept {
    if (h_) std::exchange(h_, {}).destroy();
  }

  std::coroutine_handle<promise_type> h_;
  bool abandonado_ = false;
};

} // namespace base
