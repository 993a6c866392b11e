#pragma once
// The edit context of the running tool work: a check that the run may go on
// and a token that ends it, a zone value bound by the turn engine, so each
// turn's tool calls see their own.
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include "base/cancelamento.hpp"
#include "base/tarefa.hpp"
#include "core/permissoes/edicao_encerrada.hpp"

namespace zerezi {

class ContextoDeEdicao {
public:
  // Raises (EdicaoEncerrada, say) once the run may no longer go on.
  std::function<void()> validar;
  // Cancelled when the run is cancelled or ended.
  base::Cancelamento encerramento;

  // The current zone's context, else the process-wide fallback's, else none.
  static std::optional<ContextoDeEdicao> _atual();
  // Cancelled when the running turn's tool work is shut down; a token that
  // never fires outside any edit context.
  static base::Cancelamento cancelamento();
  static std::optional<base::Cancelamento> cancelamentoAtual();
  // The current context's check; nothing outside any context.
  static void conferir();

  // `futuro`'s outcome, unless the run ends first: then EdicaoEncerrada at
  // once, and the late outcome is dropped (the awaited work is not stopped).
  // Checks before and after the wait.
  template <typename T>
  static base::Tarefa<T> aguardar(base::Tarefa<T> futuro);

  // Runs the body in a context with this check and token, checking before
  // and after it.
  template <typename F>
  static auto executar(std::function<void()> validar, base::Cancelamento encerramento, F corpo) -> decltype(corpo());

  // Runs the body in an edit context ended by `token`.
  static std::shared_ptr<const base::Zona> zonaCom(base::Cancelamento token);
  static std::shared_ptr<const base::Zona> zonaCom(ContextoDeEdicao contexto);
  template <typename F>
  static auto rodar(base::Cancelamento token, F corpo) -> decltype(corpo()) {
    return base::rodarNaZona(zonaCom(std::move(token)), std::move(corpo));
  }
  // A process-wide fallback for work outside any zone.
  static void definirCancelamento(base::Cancelamento token);
  static void limpar();

private:
  template <typename>
  struct ValorDe;
  template <typename T>
  struct ValorDe<base::Tarefa<T>> {
    using tipo = T;
  };
  template <typename T>
  struct Corrida {
    bool pronto = false;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> valor;
    std::exception_ptr falha;
    base::Cancelamento fim;
  };
  template <typename T>
  static base::Tarefa<void> correr(std::shared_ptr<Corrida<T>> corrida, base::Tarefa<T> futuro);
  // Resumes once `fim` is cancelled.
  static base::Tarefa<void> esperarFim(base::Cancelamento fim);
  template <typename F>
  static auto executarNaZona(std::function<void()> validar, std::shared_ptr<const base::Zona> zona, F corpo)
      -> decltype(corpo());
};

template <typename T>
base::Tarefa<void> ContextoDeEdicao::correr(std::shared_ptr<Corrida<T>> corrida, base::Tarefa<T> futuro) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(futuro);
      corrida->valor.emplace(true);
    } else {
      corrida->valor.emplace(co_await std::move(futuro));
    }
  } catch (...) {
    corrida->falha = std::current_exception();
  }
  corrida->pronto = true;
  corrida->fim.cancelar();
}

template <typename T>
base::Tarefa<T> ContextoDeEdicao::aguardar(base::Tarefa<T> futuro) {
  const std::optional<ContextoDeEdicao> contexto = _atual();
  if (!contexto) {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(futuro);
      co_return;
    } else {
      T valor = co_await std::move(futuro);
      co_return valor;
    }
  }
  const auto checar = [&contexto] {
    if (contexto->validar) contexto->validar();
  };
  checar();
  auto corrida = std::make_shared<Corrida<T>>();
  corrida->fim = contexto->encerramento.filho();
  base::disparar(correr(corrida, std::move(futuro)), "espera de uma edição");
  auto espera = esperarFim(corrida->fim);
  co_await std::move(espera);
  if (!corrida->pronto) throw EdicaoEncerrada();
  checar();
  if (corrida->falha) std::rethrow_exception(corrida->falha);
  if constexpr (std::is_void_v<T>) {
    co_return;
  } else {
    T valor = std::move(*corrida->valor);
    co_return valor;
  }
}

template <typename F>
auto ContextoDeEdicao::executarNaZona(std::function<void()> validar, std::shared_ptr<const base::Zona> zona, F corpo)
    -> decltype(corpo()) {
  if (!validar) validar = [] {};
  validar();
  auto t = base::rodarNaZona(std::move(zona), std::move(corpo));
  if constexpr (std::is_void_v<typename ValorDe<decltype(t)>::tipo>) {
    co_await std::move(t);
    validar();
  } else {
    auto valor = co_await std::move(t);
    validar();
    co_return valor;
  }
}

template <typename F>
auto ContextoDeEdicao::executar(std::function<void()> validar, base::Cancelamento encerramento, F corpo)
    -> decltype(corpo()) {
  auto zona = zonaCom(ContextoDeEdicao{validar, std::move(encerramento)});
  return executarNaZona(std::move(validar), std::move(zona), std::move(corpo));
}

} // namespace zerezi
