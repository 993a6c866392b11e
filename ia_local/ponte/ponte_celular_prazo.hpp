#pragma once
// Deadlines and small readers shared by the phone side's files.
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/cancelamento.hpp"
#include "base/sinal.hpp"
#include "base/tarefa.hpp"
#include "ia_local/ponte/ponte_celular.hpp"

namespace zerezi::ponte_celular {

template <typename T>
struct CorridaComPrazo {
  std::optional<T> valor;
  std::exception_ptr erro;
  base::Sinal fim;
  base::Cancelamento relogio;
  // Keeps what the raced task reads from alive while it runs.
  std::shared_ptr<void> guarda;
};

template <typename T>
base::Tarefa<void> correrAteOFim(std::shared_ptr<CorridaComPrazo<T>> s, base::Tarefa<T> t) {
  try {
    s->valor.emplace(co_await std::move(t));
  } catch (...) {
    s->erro = std::current_exception();
  }
  s->relogio.cancelar();
  s->fim.disparar();
}

template <typename T>
base::Tarefa<void> vencerAposPrazo(std::shared_ptr<CorridaComPrazo<T>> s, std::chrono::milliseconds prazo) {
  co_await base::esperar(prazo, s->relogio);
  s->fim.disparar();
}

// The task's result, or PontePrazoEsgotado once `prazo` passes first; the
// task then runs on detached until it ends.
template <typename T>
base::Tarefa<T> comPrazo(base::Tarefa<T> t, std::chrono::milliseconds prazo, std::shared_ptr<void> guarda = {}) {
  auto s = std::make_shared<CorridaComPrazo<T>>();
  s->guarda = std::move(guarda);
  base::disparar(correrAteOFim<T>(s, std::move(t)), "[ponte] espera com prazo");
  if (!s->fim.disparado()) base::disparar(vencerAposPrazo<T>(s, prazo), "[ponte] prazo");
  co_await s->fim.esperar();
  if (s->valor) co_return std::move(*s->valor);
  if (s->erro) std::rethrow_exception(s->erro);
  throw PontePrazoEsgotado();
}

// A field written as text: strings as they are, other values in JSON form,
// nothing for a missing or null field.
inline std::string texto(const JsonDaPonte& j, const char* chave) {
  if (!j.is_object()) return {};
  auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return {};
  if (it->is_string()) return it->template get<std::string>();
  return it->dump();
}

} // namespace zerezi::ponte_celular
