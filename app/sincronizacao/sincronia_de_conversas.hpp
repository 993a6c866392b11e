#pragma once
// The pull sync of conversations: the service's list walked page by page,
// with deletions, downloads, duplicate repair and retries after failures.
#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/estado/familia.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class Conversation;
struct ZuConversation;

// The page count of the start-up run for an account with `conversas` conversations.
int paginasParaSincronizarConta(std::int64_t conversas);
// Whether a page reaches back to the last clean run (ms).
bool paginaAlcancouUltimoSync(const std::vector<ZuConversation>& pagina, std::int64_t ultimoSync);
// Conversation keys the workspace places in a folder that no local conversation stands for.
std::vector<std::string> idsDeProjetosAusentes(const std::vector<Conversation>& locais,
                                               const std::map<std::string, std::string>& pastaPorConversa);

class SincroniaDeConversas : public FamiliaDoEstado<SincroniaDeConversas> {
public:
  // One run; the number of server conversations written locally (0 when it did not start).
  base::Tarefa<int> sincronizar(int paginas = 6);
  void _agendarNovaSync();
  void _syncDeuCerto();
  void tentarSyncPendenteAoVoltar();

  int conversasBaixadas = 0;
  int paginasConferidas = 0;
  int paginasDaSync = 0;
  std::chrono::milliseconds _esperaDaNovaSync{0};
};

} // namespace zerezi
