#pragma once
// The prompt-queue state: timers and the generation that late replies check.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

class Conversation;

class EstadoFilasPrompts {
public:
  EstadoFilasPrompts();
  ~EstadoFilasPrompts();
  EstadoFilasPrompts(const EstadoFilasPrompts&) = delete;
  EstadoFilasPrompts& operator=(const EstadoFilasPrompts&) = delete;

  // Clears all queue state, cancels its timers and bumps the generation so
  // that replies still in flight are ignored.
  void limpar();
  std::uint64_t geracao() const { return geracao_; }
  // The queue timers run in this scope, so limpar() cancels them.
  base::EscopoDeTarefas& temporizadores() { return *temporizadores_; }

private:
  std::uint64_t geracao_ = 0;
  std::unique_ptr<base::EscopoDeTarefas> temporizadores_;
};

class FilasDePrompts {
public:
  // Prepares the queue shared between devices when a conversation opens.
  static base::Tarefa<void> prepararFilaCompartilhada(const Conversation& conversa);
};

} // namespace zerezi
