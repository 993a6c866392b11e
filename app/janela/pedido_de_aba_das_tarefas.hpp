#pragma once
// The tab another screen asks the tasks panel to show ("agora", "longa",
// "historico", "automacoes", "paralelas"): the panel takes it when it opens
// or, while open, when the request changes.
#include <optional>
#include <string>

#include "base/ouvivel.hpp"

namespace zerezi {

class PedidoDeAbaDasTarefas : public base::Ouvivel {
public:
  const std::optional<std::string>& valor() const { return valor_; }
  // Notifies only when the request changed.
  void definir(std::optional<std::string> aba);

private:
  std::optional<std::string> valor_;
};

// One per process.
PedidoDeAbaDasTarefas& pedidoDeAbaDasTarefas();

} // namespace zerezi
