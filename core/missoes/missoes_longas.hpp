#pragma once
// Long missions: multi-cycle autonomous work on a conversation.
#include <cstdint>
#include <string>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class MissoesLongas : public base::Ouvivel {
public:
  static MissoesLongas& instance();

  base::Tarefa<void> carregar();
  // Completes when the last save has reached the disk (awaited at shutdown).
  base::Tarefa<void> salvamentoPendente();
  bool carregado() const { return carregado_; }

  // A durable task a mission in progress waits for (`agora` in ms since the
  // epoch), and its end; true when the mission has no other task pending.
  // Without missions nothing waits, and no task is found.
  base::Tarefa<void> registrarTarefa(std::int64_t agora, std::string conversaId, std::string tarefaId);
  base::Tarefa<bool> concluirTarefa(std::int64_t agora, std::string conversaId, std::string resumo, bool ok,
                                    std::string tarefaId);

  // Pauses the conversation's mission with the reason shown to the person;
  // false when it has none going.
  base::Tarefa<bool> pausar(std::string conversaId, std::string motivo);

private:
  bool carregado_ = false;
};

} // namespace zerezi
