#include "data/banco/conexao_do_banco.hpp"

namespace zerezi::banco {

base::Tarefa<void> ConexaoDoBanco::fechar() {
  auto vez = co_await fila_.vez();
  auto eu = shared_from_this();
  auto trabalho = [eu] {
    std::lock_guard<std::mutex> l(eu->mutex_);
    // The lock goes only after the file is closed, whatever the close says.
    try {
      eu->conexao_.fechar();
    } catch (...) {
      eu->trava_.soltar();
      throw;
    }
    eu->trava_.soltar();
  };
  co_await base::emTrabalhador(std::move(trabalho));
}

} // namespace zerezi::banco
