#pragma once
// The pull sync of conversations: the service's list walked page by page,
// with deletions, downloads, duplicate repair and retries after failures.
#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <glib.h>

#include "app/estado/nucleo/familia.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class Conversation;
class ProviderProfile;
class ZiVidu;
struct ZuConversation;

// The page count of the start-up run for an account with `conversas` conversations.
int paginasParaSincronizarConta(std::int64_t conversas);
// Whether a page reaches back to the last clean run (ms).
bool paginaAlcancouUltimoSync(const std::vector<ZuConversation>& pagina, std::int64_t ultimoSync);
// Conversation keys the workspace places in a folder that no local conversation stands for.
std::vector<std::string> idsDeProjetosAusentes(const std::vector<Conversation>& locais,
                                               const std::map<std::string, std::string>& pastaPorConversa);
// The desktop notice id of a server conversation: always the same one, in 5000–8999.
std::int64_t idDoAvisoDaConversa(const std::string& idRemoto);

class SincroniaDeConversas : public FamiliaDoEstado<SincroniaDeConversas> {
public:
  SincroniaDeConversas() = default;
  ~SincroniaDeConversas();
  SincroniaDeConversas(const SincroniaDeConversas&) = delete;
  SincroniaDeConversas& operator=(const SincroniaDeConversas&) = delete;

  // One run; the number of server conversations written locally (0 when it did not start).
  base::Tarefa<int> sincronizar(int paginas = 6);
  // Schedules the next retry, each one waiting longer than the last.
  void _agendarNovaSync();
  void _syncDeuCerto();
  // A pending sync notice runs the sync again at once.
  void tentarSyncPendenteAoVoltar();

  int conversasBaixadas = 0;
  int paginasConferidas = 0;
  int paginasDaSync = 0;
  std::chrono::milliseconds _esperaDaNovaSync{0};
  // The time limit of each request of a run. Tests shorten it.
  std::chrono::milliseconds limiteDosPedidos{20000};
  // The waits of successive retries; the last one repeats. Tests shorten them.
  std::array<std::chrono::milliseconds, 5> esperasDaNovaSync{std::chrono::seconds(10), std::chrono::seconds(30),
                                                             std::chrono::seconds(60), std::chrono::seconds(120),
                                                             std::chrono::seconds(300)};

private:
  struct Rodada;
  base::Tarefa<void> _rodar(Rodada& r);
  base::Tarefa<void> _baixarDosProjetos(Rodada& r);
  void _falhou(Rodada& r, std::exception_ptr falha);
  void _avisarConversaNova(const ZuConversation& conversa);
  void _dispararSync(int paginas);
  void _cancelarNovaSync();
  static gboolean _aoVencerNovaSync(gpointer dado);

  // The retry timer as created here, so it is never removed twice.
  GSource* fonteDaNovaSync_ = nullptr;
  std::string provedorDaNovaSync_;
  // Runs started by the timer and the foreground, downloads and notices: ended with the state.
  base::EscopoDeTarefas escopo_;
};

// The family inside the one state, for callers that include only this header.
SincroniaDeConversas& sincroniaDeConversas(AppState& estado);
const SincroniaDeConversas& sincroniaDeConversas(const AppState& estado);

} // namespace zerezi
