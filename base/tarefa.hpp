#pragma once
// Coroutine tasks resumed on the GLib default main loop.
//
// A Tarefa is lazy: it starts when awaited, detached or run. Destroying it
// destroys its frame and, in cascade, whatever that frame is suspended on;
// every wait below copes with that, so nothing resumes a destroyed frame.
// Every resumption comes from a dispatch of the default main context, so
// nothing resumes off the main thread.
//
// A task must not destroy the scope that owns it while it runs (post that to
// the loop instead): its frame would be destroyed under its feet.
#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/tipos_gio.hpp"

#include "base/cancelamento.hpp"
#include "base/zona.hpp"

namespace base {

template <typename T = void>
class Tarefa;

namespace detalhe {

// The awaiter behind an awaitable: its operator co_await's result, or itself.
template <typename A>
decltype(auto) aguardadorDe(A&& a) {
  if constexpr (requires { static_cast<A&&>(a).operator co_await(); })
    return static_cast<A&&>(a).operator co_await();
  else if constexpr (requires { operator co_await(static_cast<A&&>(a)); })
    return operator co_await(static_cast<A&&>(a));
  else
    return static_cast<A&&>(a);
}

// The zone part of a coroutine's promise (Tarefa, Fluxo): the zone the
// coroutine was created in is current while its body runs; the resumer's
// zone is given back at every suspension (base/zona.hpp).
struct PromessaComZona {
  std::shared_ptr<const Zona> zona = capturarZona();
  const Zona* zonaDeFora = nullptr;
  bool naZona = false;
  void entrarNaZona() noexcept {
    if (naZona) {
      trocarZonaAtual(zona.get());
      return;
    }
    zonaDeFora = trocarZonaAtual(zona.get());
    naZona = true;
  }
  void sairDaZona() noexcept {
    if (!naZona) return;
    trocarZonaAtual(zonaDeFora);
    naZona = false;
  }

  // Every co_await of the body goes through here. The zone is left before
  // the wait starts (after that the frame may already be resumed or gone)
  // and entered again when the body carries on.
  template <typename A>
  struct ComZona {
    A aguardador;
    PromessaComZona* p;
    bool await_ready() { return aguardador.await_ready(); }
    template <typename H>
    decltype(auto) await_suspend(H h) {
      p->sairDaZona();
      try {
        return aguardador.await_suspend(h);
      } catch (...) {
        // Not suspended: the body goes on with the failure.
        p->entrarNaZona();
        throw;
      }
    }
    decltype(auto) await_resume() {
      p->entrarNaZona();
      return aguardador.await_resume();
    }
  };
  template <typename A>
  auto await_transform(A&& a) {
    using Aguardador = decltype(aguardadorDe(static_cast<A&&>(a)));
    return ComZona<Aguardador>{aguardadorDe(static_cast<A&&>(a)), this};
  }

  struct Inicio {
    PromessaComZona* p;
    bool await_ready() noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) noexcept {}
    void await_resume() noexcept { p->entrarNaZona(); }
  };
  Inicio initial_suspend() noexcept { return {this}; }
};

struct PromessaBase : PromessaComZona {
  std::coroutine_handle<> continuacao;
  std::exception_ptr excecao;
  // Set while the awaiter is starting this task: an end reached then goes
  // back to the awaiter, which carries on without suspending.
  bool partindo = false;

  struct Final {
    bool await_ready() noexcept { return false; }
    template <typename P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
      auto& p = h.promise();
      p.sairDaZona();
      if (!p.partindo && p.continuacao) return p.continuacao;
      return std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  Final final_suspend() noexcept { return {}; }

  void unhandled_exception() noexcept { excecao = std::current_exception(); }
  void relancar() const {
    if (excecao) std::rethrow_exception(excecao);
  }
};

template <typename T>
struct Promessa : PromessaBase {
  std::optional<T> valor;
  void return_value(T&& v) { valor.emplace(std::move(v)); }
  void return_value(const T& v) { valor.emplace(v); }
  T tirar() {
    relancar();
    return std::move(*valor);
  }
};

template <>
struct Promessa<void> : PromessaBase {
  void return_void() noexcept {}
  void tirar() const { relancar(); }
};

// Starts h and iterates the default main context until it is done.
void rodarAteTerminar(std::coroutine_handle<> h);

} // namespace detalhe

template <typename T>
class [[nodiscard]] Tarefa {
  static_assert(!std::is_reference_v<T>, "a task returns values, not references");

public:
  struct promise_type : detalhe::Promessa<T> {
    Tarefa get_return_object() noexcept {
      return Tarefa(std::coroutine_handle<promise_type>::from_promise(*this));
    }
  };

  Tarefa() = default;
  Tarefa(Tarefa&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Tarefa& operator=(Tarefa&& o) noexcept {
    if (this != &o) {
      destruir();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Tarefa() { destruir(); }

  auto operator co_await() && noexcept {
    struct Aguardador {
      std::coroutine_handle<promise_type> h;
      bool await_ready() const noexcept { return !h || h.done(); }
      // A task that ends synchronously must not nest a resume per await: a
      // loop over a million of them would exhaust the stack wherever the
      // compiler does not turn symmetric transfer into a tail call (-O0,
      // sanitizers). Only an end reached later transfers to the awaiter.
      bool await_suspend(std::coroutine_handle<> quem) noexcept {
        auto& p = h.promise();
        p.continuacao = quem;
        p.partindo = true;
        h.resume();
        p.partindo = false;
        return !h.done();
      }
      T await_resume() {
        if (!h) throw std::logic_error("awaiting an empty task");
        return h.promise().tirar();
      }
    };
    return Aguardador{h_};
  }

private:
  template <typename U>
  friend U rodar(Tarefa<U> tarefa);

  explicit Tarefa(std::coroutine_handle<promise_type> h) : h_(h) {}
  void destruir() noexcept {
    if (h_) std::exchange(h_, {}).destroy();
  }

  std::coroutine_handle<promise_type> h_;
};

// Runs the default main loop until the task is done; returns its value or
// rethrows its exception. For tests and main.
template <typename T>
T rodar(Tarefa<T> tarefa) {
  detalhe::rodarAteTerminar(tarefa.h_);
  return tarefa.h_.promise().tirar();
}

// ---- detached tasks ----

// Receives what failed (the text given to disparar), why, and the exception
// itself, so that the kind of failure can be told.
using RelatorDeFalhas = std::function<void(std::string_view oque, std::string_view erro, std::exception_ptr excecao)>;

// Where detached tasks report their uncaught exceptions; an empty function
// restores the default, g_warning. A cancelled task is not a failure.
void definirRelatorDeFalhas(RelatorDeFalhas relator);

namespace detalhe {
struct NoSolto;
template <typename T>
Tarefa<void> descartarValor(Tarefa<T> tarefa) {
  co_await std::move(tarefa);
}
} // namespace detalhe

// Starts a task nobody awaits; it runs until done, reporting a failure.
void disparar(Tarefa<void> tarefa, std::string oque);
template <typename T>
void disparar(Tarefa<T> tarefa, std::string oque) {
  disparar(detalhe::descartarValor(std::move(tarefa)), std::move(oque));
}

// Detached tasks tied to an owner (a view, a state object): whatever has not
// finished is destroyed with the scope, and so never resumes.
class EscopoDeTarefas {
public:
  EscopoDeTarefas() = default;
  ~EscopoDeTarefas();
  EscopoDeTarefas(const EscopoDeTarefas&) = delete;
  EscopoDeTarefas& operator=(const EscopoDeTarefas&) = delete;

  void disparar(Tarefa<void> tarefa, std::string oque);
  template <typename T>
  void disparar(Tarefa<T> tarefa, std::string oque) {
    disparar(detalhe::descartarValor(std::move(tarefa)), std::move(oque));
  }

  // Tasks started here that have not finished.
  std::size_t emAndamento() const noexcept { return quantos_; }

private:
  friend struct detalhe::NoSolto;
  detalhe::NoSolto* primeiro_ = nullptr;
  std::size_t quantos_ = 0;
};

// ---- waits ----

namespace detalhe {

// Calls a function on the main loop once a token is cancelled, until
// destroyed; the cancel itself may happen on any thread.
class VigiaDeCancelamento {
public:
  VigiaDeCancelamento() = default;
  ~VigiaDeCancelamento() { parar(); }
  VigiaDeCancelamento(const VigiaDeCancelamento&) = delete;
  VigiaDeCancelamento& operator=(const VigiaDeCancelamento&) = delete;

  void vigiar(const Cancelamento& cancelamento, void (*fn)(void*), void* dado);
  void parar() noexcept;

private:
  static int aoDisparar(GCancellable*, void* dado);

  GSource* fonte_ = nullptr;
  void (*fn_)(void*) = nullptr;
  void* dado_ = nullptr;
};

class Espera {
public:
  Espera(std::chrono::milliseconds duracao, std::optional<Cancelamento> cancelamento)
      : duracao_(duracao), cancelamento_(std::move(cancelamento)) {}
  ~Espera() { limpar(); }
  Espera(const Espera&) = delete;
  Espera& operator=(const Espera&) = delete;

  bool await_ready() noexcept;
  void await_suspend(std::coroutine_handle<> h);
  void await_resume() const;

private:
  static int aoVencer(void* dado);
  static void aoCancelar(void* dado);
  void limpar() noexcept;

  std::chrono::milliseconds duracao_;
  std::optional<Cancelamento> cancelamento_;
  GSource* relogio_ = nullptr;
  VigiaDeCancelamento vigia_;
  std::coroutine_handle<> h_;
  bool cancelada_ = false;
};

} // namespace detalhe

// Resumes after the duration, on the main loop.
inline detalhe::Espera esperar(std::chrono::milliseconds duracao) {
  return detalhe::Espera(duracao, std::nullopt);
}
inline detalhe::Espera esperar(std::chrono::milliseconds duracao, const Cancelamento& cancelamento) {
  return detalhe::Espera(duracao, cancelamento);
}

// ---- GIO calls ----

// A finished GIO call's result, referenced while held. Keep it in a variable
// and hand it to the call's _finish function:
//   auto r = co_await base::gio([&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
//     g_dbus_connection_call(conexao, ..., c, cb, d);
//   }, cancelamento);
//   GVariant* resposta = g_dbus_connection_call_finish(conexao, r, &erro);
class ResultadoGio {
public:
  ResultadoGio() = default;
  explicit ResultadoGio(GAsyncResult* adotado) noexcept : r_(adotado) {}
  ResultadoGio(ResultadoGio&& o) noexcept : r_(std::exchange(o.r_, nullptr)) {}
  ResultadoGio& operator=(ResultadoGio&& o) noexcept {
    std::swap(r_, o.r_);
    return *this;
  }
  ~ResultadoGio();

  GAsyncResult* get() const noexcept { return r_; }
  operator GAsyncResult*() const& noexcept { return r_; }
  // From a temporary the pointer would outlive its reference.
  operator GAsyncResult*() && = delete;

private:
  GAsyncResult* r_ = nullptr;
};

namespace detalhe {

struct EstadoGio;

class ChamadaGio {
public:
  ChamadaGio(const ChamadaGio&) = delete;
  ChamadaGio& operator=(const ChamadaGio&) = delete;

  bool await_ready() noexcept;
  ResultadoGio await_resume();

protected:
  using Iniciar = void (*)(void* iniciador, GCancellable*, GAsyncReadyCallback, gpointer);
  explicit ChamadaGio(std::optional<Cancelamento> cancelamento);
  ~ChamadaGio();
  void suspender(std::coroutine_handle<> h, Iniciar iniciar, void* iniciador);

private:
  static void aoCancelar(void* dado);

  std::optional<Cancelamento> cancelamento_;
  std::shared_ptr<EstadoGio> estado_;
  GCancellable* operacao_ = nullptr;
  VigiaDeCancelamento vigia_;
  bool cancelada_ = false;
};

template <typename F>
class AguardaGio : public ChamadaGio {
public:
  AguardaGio(F iniciador, std::optional<Cancelamento> cancelamento)
      : ChamadaGio(std::move(cancelamento)), iniciador_(std::move(iniciador)) {}

  void await_suspend(std::coroutine_handle<> h) {
    suspender(h, &chamar, &iniciador_);
  }

private:
  static void chamar(void* f, GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    (*static_cast<F*>(f))(c, cb, d);
  }
  F iniciador_;
};

} // namespace detalhe

// Awaits one GIO async call. `iniciar(cancellable, callback, user_data)`
// starts it with exactly those three; the call's reply arrives on the main
// loop. Destroying the awaiting frame cancels the call.
template <typename F>
  requires std::is_invocable_v<F&, GCancellable*, GAsyncReadyCallback, gpointer>
detalhe::AguardaGio<std::decay_t<F>> gio(F&& iniciar) {
  return detalhe::AguardaGio<std::decay_t<F>>(std::forward<F>(iniciar), std::nullopt);
}
template <typename F>
  requires std::is_invocable_v<F&, GCancellable*, GAsyncReadyCallback, gpointer>
detalhe::AguardaGio<std::decay_t<F>> gio(F&& iniciar, const Cancelamento& cancelamento) {
  return detalhe::AguardaGio<std::decay_t<F>>(std::forward<F>(iniciar), cancelamento);
}

// ---- blocking work on a worker thread ----

namespace detalhe {

// Shared by the awaiting frame (main thread) and the worker. Only the main
// loop touches `retomar`; the worker only runs `executar`.
struct Trabalho {
  virtual ~Trabalho() = default;
  virtual void executar() noexcept = 0;
  std::coroutine_handle<> retomar;
  // The zone of the task that handed the work over; current on the worker.
  std::shared_ptr<const Zona> zona = capturarZona();
};

template <typename F>
struct TrabalhoDe : Trabalho {
  using R = std::invoke_result_t<F&>;
  using Guardado = std::conditional_t<std::is_void_v<R>, bool, R>;

  explicit TrabalhoDe(F f) : fn(std::move(f)) {}
  void executar() noexcept override {
    try {
      if constexpr (std::is_void_v<R>) {
        fn();
        valor.emplace(true);
      } else {
        valor.emplace(fn());
      }
    } catch (...) {
      excecao = std::current_exception();
    }
  }

  F fn;
  std::optional<Guardado> valor;
  std::exception_ptr excecao;
};

class AguardaTrabalhoBase {
public:
  AguardaTrabalhoBase(const AguardaTrabalhoBase&) = delete;
  AguardaTrabalhoBase& operator=(const AguardaTrabalhoBase&) = delete;

  bool await_ready() noexcept;

protected:
  explicit AguardaTrabalhoBase(std::optional<Cancelamento> cancelamento)
      : cancelamento_(std::move(cancelamento)) {}
  ~AguardaTrabalhoBase();
  void suspender(std::coroutine_handle<> h, std::shared_ptr<Trabalho> trabalho);
  void verificarCancelada() const;

private:
  static void aoCancelar(void* dado);

  std::optional<Cancelamento> cancelamento_;
  std::shared_ptr<Trabalho> trabalho_;
  VigiaDeCancelamento vigia_;
  bool cancelada_ = false;
};

template <typename F>
class AguardaTrabalho : public AguardaTrabalhoBase {
public:
  using R = typename TrabalhoDe<F>::R;
  static_assert(!std::is_reference_v<R>, "work on a worker returns values, not references");

  AguardaTrabalho(F fn, std::optional<Cancelamento> cancelamento)
      : AguardaTrabalhoBase(std::move(cancelamento)), trabalho_(std::make_shared<TrabalhoDe<F>>(std::move(fn))) {}

  void await_suspend(std::coroutine_handle<> h) { suspender(h, trabalho_); }

  R await_resume() {
    verificarCancelada();
    if (trabalho_->excecao) std::rethrow_exception(trabalho_->excecao);
    if constexpr (!std::is_void_v<R>) return std::move(*trabalho_->valor);
  }

private:
  std::shared_ptr<TrabalhoDe<F>> trabalho_;
};

} // namespace detalhe

// Runs fn on a worker thread and resumes with its result (or exception) on
// the main loop. fn must not touch state objects. A cancel resumes at once;
// fn cannot be stopped, so it runs on and its result is dropped.
template <typename F>
  requires std::is_invocable_v<std::decay_t<F>&>
detalhe::AguardaTrabalho<std::decay_t<F>> emTrabalhador(F&& fn) {
  return detalhe::AguardaTrabalho<std::decay_t<F>>(std::forward<F>(fn), std::nullopt);
}
template <typename F>
  requires std::is_invocable_v<std::decay_t<F>&>
detalhe::AguardaTrabalho<std::decay_t<F>> emTrabalhador(F&& fn, const Cancelamento& cancelamento) {
  return detalhe::AguardaTrabalho<std::decay_t<F>>(std::forward<F>(fn), cancelamento);
}

// Runs the task `corpo()` creates inside `zona` (see base/zona.hpp); `corpo`
// lives in this frame until the task ends.
template <typename F>
auto rodarNaZona(std::shared_ptr<const Zona> zona, F corpo) -> decltype(corpo()) {
  auto t = criarNaZona(std::move(zona), corpo);
  co_return co_await std::move(t);
}

} // namespace base
