#pragma once
// A deadline over one remote step: the step's result, or PrazoEsgotado once
// the time passes first. A step cut off runs on detached until it ends, so
// whatever it reads is kept alive by `guarda`.
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/cancelamento.hpp"
#include "base/sinal.hpp"
#include "base/tarefa.hpp"

namespace zerezi::agentes_encontrados {

class PrazoEsgotado : public std::runtime_error {
public:
  explicit PrazoEsgotado(const std::string& oque) : std::runtime_error("tempo esgotado: " + oque) {}
};

namespace detalhe {

template <typename T>
struct Corrida {
  std::optional<T> valor;
  std::exception_ptr erro;
  base::Sinal fim;
  base::Cancelamento relogio;
  std::shared_ptr<void> guarda;
};

template <typename T>
base::Tarefa<void> correr(std::shared_ptr<Corrida<T>> s, base::Tarefa<T> t) {
  try {
    s->valor.emplace(co_await std::move(t));
  } catch (...) {
    s->erro = std::current_exception();
  }
  s->relogio.cancelar();
  s->fim.disparar();
}

template <typename T>
base::Tarefa<void> vencer(std::shared_ptr<Corrida<T>> s, std::chrono::milliseconds prazo) {
  try {
    co_await base::esperar(prazo, s->relogio);
  } catch (const base::TarefaCancelada&) {
    co_return;
  }
  s->fim.disparar();
}

} // namespace detalhe

template <typename T>
base::Tarefa<T> comPrazo(base::Tarefa<T> t, std::chrono::milliseconds prazo, std::string oque,
                         std::shared_ptr<void> guarda = {}) {
  auto s = std::make_shared<detalhe::Corrida<T>>();
  s->guarda = std::move(guarda);
  base::disparar(detalhe::correr<T>(s, std::move(t)), "passo remoto dos agentes encontrados");
  if (!s->fim.disparado()) base::disparar(detalhe::vencer<T>(s, prazo), "prazo dos agentes encontrados");
  co_await s->fim.esperar();
  if (s->valor) co_return std::move(*s->valor);
  if (s->erro) std::rethrow_exception(s->erro);
  throw PrazoEsgotado(oque);
}

} // namespace zerezi::agentes_encontrados
