#pragma once
// A deadline over one awaited step: its result, or nothing once the time
// passes first. A step cut off runs on detached until it ends, so whatever it
// reads is kept alive by `guarda`.
#include <chrono>
#include <exception>
#include <memory>
#include <optional>

#include "base/cancelamento.hpp"
#include "base/sinal.hpp"
#include "base/tarefa.hpp"

namespace base {

namespace detalhe_prazo {

template <typename T>
struct Corrida {
  std::optional<T> valor;
  std::exception_ptr erro;
  Sinal fim;
  Cancelamento relogio;
  std::shared_ptr<void> guarda;
};

template <typename T>
Tarefa<void> correr(std::shared_ptr<Corrida<T>> s, Tarefa<T> t) {
  try {
    s->valor.emplace(co_await std::move(t));
  } catch (...) {
    s->erro = std::current_exception();
  }
  s->relogio.cancelar();
  s->fim.disparar();
}

template <typename T>
Tarefa<void> vencer(std::shared_ptr<Corrida<T>> s, std::chrono::milliseconds prazo) {
  try {
    co_await esperar(prazo, s->relogio);
  } catch (const TarefaCancelada&) {
    co_return;
  }
  s->fim.disparar();
}

} // namespace detalhe_prazo

// The step's failure passes through; none means the deadline came first.
template <typename T>
Tarefa<std::optional<T>> ateOPrazo(Tarefa<T> t, std::chrono::milliseconds prazo, std::shared_ptr<void> guarda = {}) {
  auto s = std::make_shared<detalhe_prazo::Corrida<T>>();
  s->guarda = std::move(guarda);
  disparar(detalhe_prazo::correr<T>(s, std::move(t)), "passo com prazo");
  if (!s->fim.disparado()) disparar(detalhe_prazo::vencer<T>(s, prazo), "prazo de um passo");
  co_await s->fim.esperar();
  if (s->valor) co_return std::move(s->valor);
  if (s->erro) std::rethrow_exception(s->erro);
  co_return std::nullopt;
}

} // namespace base
