// The quit confirmation while chats are working.
#include "app/bandeja/inicio_da_bandeja.hpp"
#include "app/janela/navegador.hpp"
#include "app/janela/perguntas_na_tela.hpp"

namespace zerezi {

base::Tarefa<bool> mostrarAlertaSaidaZerezi(int quantidade) {
  Navegador* nav = Navegador::raiz();
  auto perguntar = perguntasNaTela().saidaDoZerezi;
  if (!nav || !perguntar) co_return false;
  co_return co_await perguntar(nav->janela(), quantidade);
}

} // namespace zerezi
