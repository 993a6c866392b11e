#include "app/biblioteca/importacao.hpp"

#include "app/estado/app_state.hpp"
#include "core/documentos/conversa_de_fora.hpp"

namespace zerezi {

base::Tarefa<int> ImportacaoDaBiblioteca::importarVarias(std::vector<ConversaDeFora>, OpcoesDeImportacao) {
  co_return 0;
}

} // namespace zerezi
