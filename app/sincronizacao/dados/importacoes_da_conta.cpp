// Conversations of other assistants the person keeps imported, read again.
#include <glib.h>

#include "app/estado/familias/dados_da_conta.hpp"
#include "app/estado/familias/importacao.hpp"
#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "core/documentos/conversa_de_fora.hpp"
#include "core/documentos/importador.hpp"
#include "data/preferencias/store.hpp"
#include "rede/llm_exception.hpp"

namespace zerezi {

base::Tarefa<int> DadosDaConta::sincronizarImportacoesExternas() {
  auto& s = app();
  if (importandoDeFora || !nucleo(s).store.sincronizarImportacoes()) co_return 0;
  const auto fontes = nucleo(s).store.fontesDeImportacaoSincronizadas();
  if (fontes.empty()) co_return 0;
  importandoDeFora = true;
  int total = 0;
  try {
    for (const auto& fonte : fontes) {
      auto leitura = Importador::ler(fonte);
      std::vector<ConversaDeFora> conversas = co_await std::move(leitura);
      OpcoesDeImportacao opcoes;
      opcoes.atualizarTela = false;
      opcoes.registrarFontes = false;
      auto importacao = importacaoDaBiblioteca(s).importarVarias(std::move(conversas), std::move(opcoes));
      total += co_await std::move(importacao);
    }
  } catch (...) {
    g_debug("[importador] sincronia automática falhou: %s", textoDaFalha(std::current_exception()).c_str());
  }
  if (total > 0) {
    // Also after a failed source: what came in should show.
    try {
      auto lista = listaDeConversas(s).refreshConversations();
      co_await std::move(lista);
    } catch (...) {
      g_debug("[importador] lista não recarregou: %s", textoDaFalha(std::current_exception()).c_str());
    }
    nucleo(s).notifyListeners();
  }
  importandoDeFora = false;
  co_return total;
}

} // namespace zerezi
