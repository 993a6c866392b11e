#include "app/janela/pedido_de_aba_das_tarefas.hpp"

namespace zerezi {

void PedidoDeAbaDasTarefas::definir(std::optional<std::string> aba) {
  if (aba == valor_) return;
  valor_ = std::move(aba);
  notifyListeners();
}

PedidoDeAbaDasTarefas& pedidoDeAbaDasTarefas() {
  static PedidoDeAbaDasTarefas pedido;
  return pedido;
}

} // namespace zerezi
