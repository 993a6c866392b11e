#pragma once
// Small waits the probe is made of: a one-shot signal, a task raced against
// a time limit, and tasks run side by side.
#include <algorithm>
#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <glib.h>

#include "base/tarefa.hpp"

namespace zerezi::ambiente_detalhe {

// Waiters resume from an idle of the main loop, never inside the frame that
// fires: that frame may then end, and the scope that owns it go with it.
class Evento {
public:
  class Aguardador {
  public:
    explicit Aguardador(Evento& e) noexcept : e_(&e) {}
    ~Aguardador() {
      if (fonte_) {
        g_source_destroy(fonte_);
        g_source_unref(fonte_);
      }
      auto& lista = e_->aguardando_;
      lista.erase(std::remove(lista.begin(), lista.end(), this), lista.end());
    }
    Aguardador(const Aguardador&) = delete;
    Aguardador& operator=(const Aguardador&) = delete;

    bool await_ready() const noexcept { return e_->disparado_; }
    void await_suspend(std::coroutine_handle<> h) {
      h_ = h;
      e_->aguardando_.push_back(this);
    }
    void await_resume() const noexcept {}

  private:
    friend class Evento;
    void agendar() {
      fonte_ = g_idle_source_new();
      g_source_set_priority(fonte_, G_PRIORITY_DEFAULT);
      g_source_set_callback(fonte_, &retomar, this, nullptr);
      g_source_attach(fonte_, nullptr);
    }
    static gboolean retomar(gpointer dado) {
      auto* a = static_cast<Aguardador*>(dado);
      g_source_unref(std::exchange(a->fonte_, nullptr));
      // Resuming may destroy *a.
      a->h_.resume();
      return G_SOURCE_REMOVE;
    }

    Evento* e_;
    std::coroutine_handle<> h_;
    GSource* fonte_ = nullptr;
  };

  Evento() = default;
  Evento(const Evento&) = delete;
  Evento& operator=(const Evento&) = delete;

  bool disparado() const noexcept { return disparado_; }
  void disparar() {
    if (disparado_) return;
    disparado_ = true;
    auto lista = std::move(aguardando_);
    aguardando_.clear();
    for (auto* a : lista) a->agendar();
  }

  Aguardador operator co_await() noexcept { return Aguardador(*this); }

private:
  bool disparado_ = false;
  std::vector<Aguardador*> aguardando_;
};

template <typename T>
struct EstadoDoLimite {
  std::optional<T> valor;
  std::exception_ptr erro;
  Evento fim;
};

template <typename T>
base::Tarefa<void> concluirLimitada(base::Tarefa<T> tarefa, std::shared_ptr<EstadoDoLimite<T>> estado) {
  try {
    estado->valor.emplace(co_await std::move(tarefa));
  } catch (...) {
    estado->erro = std::current_exception();
  }
  estado->fim.disparar();
}

template <typename T>
base::Tarefa<void> vencerLimite(std::chrono::milliseconds limite, std::shared_ptr<EstadoDoLimite<T>> estado) {
  co_await base::esperar(limite);
  estado->fim.disparar();
}

// The task's value, or nothing when the limit passed first; then the task is
// destroyed, which kills a child process it was waiting on.
template <typename T>
base::Tarefa<std::optional<T>> comLimite(base::Tarefa<T> tarefa, std::chrono::milliseconds limite) {
  auto estado = std::make_shared<EstadoDoLimite<T>>();
  base::EscopoDeTarefas escopo;
  escopo.disparar(concluirLimitada(std::move(tarefa), estado), "tarefa com limite");
  escopo.disparar(vencerLimite(limite, estado), "limite de tempo");
  co_await estado->fim;
  if (estado->erro) std::rethrow_exception(estado->erro);
  co_return std::move(estado->valor);
}

template <typename T>
struct EstadoDeTodas {
  std::vector<std::optional<T>> valores;
  std::exception_ptr erro;
  std::size_t faltam = 0;
  Evento fim;
};

template <typename T>
base::Tarefa<void> concluirUma(base::Tarefa<T> tarefa, std::size_t i, std::shared_ptr<EstadoDeTodas<T>> estado) {
  try {
    estado->valores[i].emplace(co_await std::move(tarefa));
  } catch (...) {
    if (!estado->erro) estado->erro = std::current_exception();
  }
  if (--estado->faltam == 0) estado->fim.disparar();
}

// Runs every task at once and gives their values in order; the first failure
// is rethrown once all have ended.
template <typename T>
base::Tarefa<std::vector<T>> todas(std::vector<base::Tarefa<T>> tarefas) {
  auto estado = std::make_shared<EstadoDeTodas<T>>();
  estado->valores.resize(tarefas.size());
  estado->faltam = tarefas.size();
  if (tarefas.empty()) estado->fim.disparar();
  base::EscopoDeTarefas escopo;
  for (std::size_t i = 0; i < tarefas.size(); ++i)
    escopo.disparar(concluirUma(std::move(tarefas[i]), i, estado), "tarefa em paralelo");
  co_await estado->fim;
  if (estado->erro) std::rethrow_exception(estado->erro);
  std::vector<T> valores;
  valores.reserve(estado->valores.size());
  for (auto& v : estado->valores) valores.push_back(std::move(*v));
  co_return valores;
}

} // namespace zerezi::ambiente_detalhe
