#include "app/perfil/exclusao_local.hpp"

#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "data/banco/db.hpp"

namespace zerezi {

base::Tarefa<void> concluirExclusaoNesteAparelho(AppState& estado) {
  auto sair = sincronizacaoDaConta(estado).sairDaConta();
  co_await std::move(sair);
  auto apagar = nucleo(estado).db.deleteAllConversations();
  co_await std::move(apagar);
  // The list on screen was read before the deletion.
  auto lista = listaDeConversas(estado).refreshConversations();
  co_await std::move(lista);
}

} // namespace zerezi
