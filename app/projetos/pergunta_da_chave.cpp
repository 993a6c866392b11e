// The question before an SSH key first goes to the account's vault.
#include "app/estado/familias/projetos_remotos.hpp"
#include "app/janela/navegador.hpp"
#include "app/janela/perguntas_na_tela.hpp"

namespace zerezi {

base::Tarefa<std::optional<bool>> perguntarChaveNaNuvemNaTela() {
  Navegador* navegador = Navegador::raiz();
  auto perguntar = perguntasNaTela().chaveNaNuvem;
  if (!perguntar || !navegador || !navegador->temTelaAtual() || !navegador->janela()) co_return std::nullopt;
  co_return co_await perguntar(navegador->janela());
}

} // namespace zerezi
