#pragma once
// The edit context of the running turn: its cancellation.
#include "base/cancelamento.hpp"

namespace zerezi {

class ContextoDeEdicao {
public:
  // Cancelled when the running turn is; a token that never fires when no
  // turn set one.
  static base::Cancelamento cancelamento();
  // The turn engine sets its turn's token while the turn runs.
  static void definirCancelamento(base::Cancelamento token);
  static void limpar();
};

} // namespace zerezi
