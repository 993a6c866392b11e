#include "base/tarefa.hpp"

namespace base {
namespace detalhe {

void rodarAteTerminar(std::coroutine_handle<> h) {
  if (!h) throw std::logic_error("running an empty task");
  GMainContext* contexto = g_main_context_default();
  // Iterating a context another thread owns returns at once: we would spin.
  if (!g_main_context_acquire(contexto))
    throw std::logic_error("tasks run on the thread of the default main loop");
  h.resume();
  while (!h.done()) g_main_context_iteration(contexto, TRUE);
  g_main_context_release(contexto);
}

namespace {

RelatorDeFalhas& relator() {
  static RelatorDeFalhas r;
  return r;
}

void relatar(std::string_view oque, std::string_view erro, std::exception_ptr excecao) {
  if (auto& r = relator()) {
    try {
      r(oque, erro, std::move(excecao));
      return;
    } catch (...) {
      // A failing reporter must not lose the report; fall through to the log.
    }
  }
  g_warning("%.*s failed: %.*s", int(oque.size()), oque.data(), int(erro.size()), erro.data());
}

} // namespace

// A scope's list of its unfinished tasks, linked through their frames.
struct NoSolto {
  EscopoDeTarefas* escopo = nullptr;
  NoSolto* anterior = nullptr;
  NoSolto* proximo = nullptr;
  std::coroutine_handle<> h;

  void ligar(EscopoDeTarefas& e) noexcept {
    escopo = &e;
    proximo = e.primeiro_;
    if (proximo) proximo->anterior = this;
    e.primeiro_ = this;
    ++e.quantos_;
  }
  void desligar() noexcept {
    if (!escopo) return;
    if (anterior) anterior->proximo = proximo;
    else escopo->primeiro_ = proximo;
    if (proximo) proximo->anterior = anterior;
    --escopo->quantos_;
    escopo = nullptr;
    anterior = proximo = nullptr;
  }
  static NoSolto* primeiroDe(EscopoDeTarefas& e) noexcept { return e.primeiro_; }
};

namespace {

// A detached task: starts suspended so that it can be linked into its scope
// first, and frees its own frame when it ends.
struct Solta {
  struct promise_type {
    NoSolto no;

    Solta get_return_object() noexcept {
      auto h = std::coroutine_handle<promise_type>::from_promise(*this);
      no.h = h;
      return Solta{h};
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    // The body catches everything.
    void unhandled_exception() noexcept { std::terminate(); }
    ~promise_type() { no.desligar(); }
  };
  std::coroutine_handle<promise_type> h;
};

Solta correr(Tarefa<void> tarefa, std::string oque) {
  try {
    co_await std::move(tarefa);
  } catch (const TarefaCancelada&) {
  } catch (const std::exception& e) {
    relatar(oque, e.what(), std::current_exception());
  } catch (...) {
    relatar(oque, "unknown exception", std::current_exception());
  }
}

} // namespace
} // namespace detalhe

void definirRelatorDeFalhas(RelatorDeFalhas relator) { detalhe::relator() = std::move(relator); }

void disparar(Tarefa<void> tarefa, std::string oque) {
  detalhe::correr(std::move(tarefa), std::move(oque)).h.resume();
}

void EscopoDeTarefas::disparar(Tarefa<void> tarefa, std::string oque) {
  auto solta = detalhe::correr(std::move(tarefa), std::move(oque));
  solta.h.promise().no.ligar(*this);
  solta.h.resume();
}

EscopoDeTarefas::~EscopoDeTarefas() {
  // One at a time from the front: destroying a frame runs arbitrary
  // destructors, which may start or end other tasks of this scope.
  while (auto* no = detalhe::NoSolto::primeiroDe(*this)) {
    auto h = no->h;
    no->desligar();
    h.destroy();
  }
}

} // namespace base
