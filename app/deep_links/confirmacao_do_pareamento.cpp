// The question asked before this computer becomes the executor of a
// conversation driven from another device.
#include "app/deep_links/deep_links.hpp"
#include "app/janela/navegador.hpp"
#include "app/janela/perguntas_na_tela.hpp"

namespace zerezi {

base::Tarefa<bool> perguntarPareamentoNaTela(PareamentoExecutorDoLink, std::string nomeDaConversa) {
  Navegador* navegador = Navegador::raiz();
  auto perguntar = perguntasNaTela().pareamento;
  // Nobody to ask: nothing is authorised.
  if (!perguntar || !navegador || !navegador->temTelaAtual() || !navegador->janela()) co_return false;
  co_return co_await perguntar(navegador->janela(), std::move(nomeDaConversa));
}

} // namespace zerezi
