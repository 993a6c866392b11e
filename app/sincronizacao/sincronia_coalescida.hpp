#pragma once
// Runs one job at most once at a time: requests made while a pass runs ask
// for exactly one more pass, and every caller waits for the pass that serves it.
#include <exception>
#include <functional>
#include <memory>

#include "base/tarefa.hpp"

namespace zerezi {

class SincroniaCoalescida {
public:
  using Trabalho = std::function<base::Tarefa<void>()>;

  SincroniaCoalescida();
  ~SincroniaCoalescida();
  SincroniaCoalescida(const SincroniaCoalescida&) = delete;
  SincroniaCoalescida& operator=(const SincroniaCoalescida&) = delete;

  // Completes when the drain that serves this request ends; a failing pass
  // ends the drain and reaches every caller waiting on it. Every pass runs
  // the job of the request that started the drain.
  base::Tarefa<void> executar(Trabalho job);

  bool emAndamento() const noexcept { return static_cast<bool>(emAndamento_); }

private:
  struct Drenagem;
  static base::Tarefa<void> _drenar(SincroniaCoalescida* eu, Trabalho job, std::shared_ptr<Drenagem> d);
  static base::Tarefa<void> _aguardar(std::shared_ptr<Drenagem> d);

  std::shared_ptr<Drenagem> emAndamento_;
  bool pendente_ = false;
  // Last: the drain goes before the state it touches.
  base::EscopoDeTarefas escopo_;
};

} // namespace zerezi
