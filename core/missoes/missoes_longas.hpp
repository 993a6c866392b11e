#pragma once
// Long missions: multi-cycle autonomous work on a conversation.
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

private:
  bool carregado_ = false;
};

} // namespace zerezi
