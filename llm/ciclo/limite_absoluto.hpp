#pragma once
// A hard time limit on a stream: past `limite` the source is given up and
// the stream fails with `erroDeTempo()`. `interromper` (which aborts the
// request behind the source) runs exactly once, at whichever end comes
// first: the source's end, the limit, or the reader dropping the stream.
// A reader that drops the stream never sees the time-limit error.
#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include "base/cancelamento.hpp"
#include "base/fluxo.hpp"

namespace zerezi {

namespace detalhe {

// Calls `aoVencer` once on the main loop after `limite`, unless stopped or
// destroyed first.
class Temporizador {
public:
  Temporizador(std::chrono::milliseconds limite, std::function<void()> aoVencer);
  ~Temporizador();
  Temporizador(const Temporizador&) = delete;
  Temporizador& operator=(const Temporizador&) = delete;

  void parar() noexcept;

private:
  static int aoDisparar(void* dado);

  unsigned fonte_ = 0;
  std::function<void()> aoVencer_;
};

// Runs a callback at most once; whatever it throws is logged and goes no
// further. The destructor runs it when nothing did before.
class InterrupcaoUnica {
public:
  explicit InterrupcaoUnica(std::function<void()> fn) : fn_(std::move(fn)) {}
  ~InterrupcaoUnica() { pedir(); }
  InterrupcaoUnica(const InterrupcaoUnica&) = delete;
  InterrupcaoUnica& operator=(const InterrupcaoUnica&) = delete;

  void pedir() noexcept;

private:
  std::function<void()> fn_;
  bool feito_ = false;
};

} // namespace detalhe

template <typename T>
base::Fluxo<T> comLimiteAbsoluto(base::Fluxo<T> fonte, std::chrono::milliseconds limite,
                                 std::function<void()> interromper,
                                 std::function<std::exception_ptr()> erroDeTempo) {
  // Locals die before the parameters, so the request is interrupted before
  // the source is dropped.
  detalhe::InterrupcaoUnica interrupcao(std::move(interromper));
  base::Cancelamento prazo;
  bool venceu = false;
  auto aoVencer = [&venceu, &interrupcao, &prazo] {
    venceu = true;
    interrupcao.pedir();
    prazo.cancelar();
  };
  detalhe::Temporizador relogio(limite, aoVencer);
  while (true) {
    std::optional<T> valor;
    bool cortado = false;
    try {
      valor = co_await fonte.proximo(prazo);
    } catch (...) {
      // Past the limit, whatever the aborted source says is the time limit.
      if (!venceu) throw;
      cortado = true;
    }
    if (cortado) {
      fonte = base::Fluxo<T>();
      std::rethrow_exception(erroDeTempo());
    }
    if (!valor) break;
    co_yield std::move(*valor);
  }
  relogio.parar();
  interrupcao.pedir();
}

} // namespace zerezi
