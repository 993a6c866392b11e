#include "app/sincronizacao/sincronia_de_conversas.hpp"

#include "app/estado/app_state.hpp"
#include "sync/zu_registros.hpp"

namespace zerezi {

int paginasParaSincronizarConta(std::int64_t conversas) { return AppState::paginasDeSincronizacao(conversas); }

bool paginaAlcancouUltimoSync(const std::vector<ZuConversation>&, std::int64_t) { return false; }

std::vector<std::string> idsDeProjetosAusentes(const std::vector<Conversation>&,
                                               const std::map<std::string, std::string>&) {
  return {};
}

base::Tarefa<int> SincroniaDeConversas::sincronizar(int) { co_return 0; }
void SincroniaDeConversas::_agendarNovaSync() {}
void SincroniaDeConversas::_syncDeuCerto() {}
void SincroniaDeConversas::tentarSyncPendenteAoVoltar() {}

} // namespace zerezi
