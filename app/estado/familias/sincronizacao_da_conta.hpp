#pragma once
// What the application state keeps of the account and its sync with the
// maker's service.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/estado/nucleo/familia.hpp"
#include "base/tarefa.hpp"
#include "sync/zu_registros.hpp"

namespace zerezi {

class Conversation;
class LlmException;
class ProviderProfile;
class ZiVidu;
enum class ZuContaDisponibilidade;

// The locally saved account snapshot (JSON text), when it may stand for the account.
std::optional<ZuAccount> contaDoRetratoLocal(const std::string& contaLocal, const std::optional<std::string>& retrato,
                                             bool temSync);

// A provider's account flags after a probe of its key.
struct BandeirasDaConta {
  bool ziVidu = false;
  bool guestAccess = false;
  bool operator==(const BandeirasDaConta&) const = default;
};
// `daCasa`: the profile is the maker's own provider.
BandeirasDaConta estadoDaContaAposSondagem(const std::string& contaLocal, BandeirasDaConta atuais, bool daCasa,
                                           ZuContaDisponibilidade sondagem);

// The revision a 409 of the service names in its message, or none.
std::optional<std::int64_t> revisaoDoConflito(const LlmException& erro);

// The conversations the service no longer has: server id → when marked (s).
struct AusentesNoServidor {
  static std::map<std::string, std::int64_t> marcar(std::map<std::string, std::int64_t> registro,
                                                    const std::string& id, std::int64_t agora);
  static bool contem(const std::map<std::string, std::int64_t>& registro, const std::string& id,
                     std::int64_t agora);
};

class SincronizacaoDaConta : public FamiliaDoEstado<SincronizacaoDaConta> {
public:
  SincronizacaoDaConta();
  ~SincronizacaoDaConta();

  std::optional<ZuAccount> conta;
  std::optional<std::vector<std::uint8_t>> avatar;
  bool restaurandoConta = false;
  std::int64_t naoLidas = 0;
  bool sincronizando = false;
  // Raised by every account load; a load that resumes to another value drops its answer.
  std::int64_t geracaoDaCargaDaConta = 0;
  // The conversation the project reconnector works for, while it works.
  std::optional<std::string> religadorDe;

  // The list account: `conta_local`, trimmed and lower-cased.
  std::string contaDasConversas() const;
  // The first provider flagged for account sync, or none.
  const ProviderProfile* syncProvider() const;
  bool souAdmin() const;
  // A client of the account service from the sync provider and its key, or
  // none without a sync provider.
  base::Tarefa<std::optional<ZiVidu>> clienteDaConta();

  // An answer for another account than the one this computer holds as
  // signed in (the loaded one, else the saved snapshot's, else the owner of
  // the local data) is refused, with nothing changed.
  base::Tarefa<std::optional<ZuAccount>> carregarConta(bool forcar = false);
  // What the person is to be told of the last answer so refused; the screen
  // that tells it takes it.
  std::optional<std::string> recusaPorAvisar;
  // The last load could not reach the service (told once until it answers).
  bool servicoSemResposta = false;
  // A sign-in whose session named nobody: until a load applies, the account
  // is whichever the new key stands for.
  bool contaPelaChave = false;
  static std::optional<std::vector<std::uint8_t>> _lerAvatar(const std::string& endereco);

  // ---- signing in and out (conta_entrada.cpp) ----
  // `modo`: "signin" or "signup". A refusal of the service reaches the caller
  // unchanged, with nothing local changed.
  base::Tarefa<void> entrarNaConta(std::string email, std::string indicacao, std::string nome, std::string modo,
                                   std::string senha);
  base::Tarefa<void> entrarComSessao(ZuSessao sessao);
  // Uses the service as a model provider only: no account, sync or event stream.
  base::Tarefa<void> comecarComoConvidado();
  // Ends as a guest; when the guest start fails, without any account provider.
  base::Tarefa<void> sairDaConta();
  // True while sairDaConta runs: no account load applies meanwhile.
  bool saindoDaConta = false;
  // The address sign-in, guest start and the account profile use: the
  // account preset's. Tests point it elsewhere.
  std::function<std::string()> enderecoDaConta;
  std::string _enderecoDaConta() const;
  // Saves the account profile with its key, makes it active and fetches its
  // models (a failure of the models is only logged).
  base::Tarefa<void> _salvarPerfilDaConta(ProviderProfile perfil, std::string chave);
  base::Tarefa<void> _sairDaConta();

  base::Tarefa<void> alternarSincronia(std::string conversaId);
  // The service is out of contact: the event stream should run and is down,
  // or the network failed less than 2 minutes ago.
  bool semContato() const;
  static constexpr std::int64_t kSemContatoAposFalhaMs = 120'000;

  // A change of local owner: the new owner (trimmed, lower-cased) becomes
  // `conta_local`, and what belonged to the old one in memory is dropped.
  base::Tarefa<void> _trocarDonoLocal(std::string novoDono);

  // ---- the local owner switch (troca_de_dono.cpp) ----
  // Forgets what is bound to the real account that leaves: projects,
  // terminals, account settings and secrets.
  base::Tarefa<void> _esquecerDadosDaConta();
  // Forgets the pending sync retry and the last sync error.
  void _esquecerNovaSync();
  // The last sync failure for the person, and the pending retry (a GLib source, 0 when none).
  std::optional<std::string> erroDeSync;
  unsigned int _timerDaNovaSync = 0;
  int _tentativasDeSync = 0;

  // ---- tombstones and copies missing on the server ----
  base::Tarefa<void> _guardarLapides(std::string idLocal, std::string idRemoto, std::int64_t deletedAt = 0);
  bool _idRemotoFoiApagado(const std::string& idRemoto) const;
  bool _conversaRemotaFoiApagada(const ZuConversation& conversa) const;
  base::Tarefa<void> _marcarRemotaAusente(std::string idRemoto);
  bool remotaAusenteNoServidor(const std::string& idRemoto) const;

  // After a 409 on delete: deletes again with the current revision, twice at
  // most; a 404 counts as done, and the last refusal or any other failure passes on.
  base::Tarefa<void> _apagarRemotaReaplicando(ZiVidu cliente, std::string idRemoto, LlmException erro);

  // ---- revision-guarded changes of a server conversation ----
  using EnvioComRevisao = std::function<base::Tarefa<ZuConversation>(std::optional<std::int64_t>)>;
  using LeitorDeRevisao = std::function<base::Tarefa<std::optional<std::int64_t>>()>;
  // Never fails: a missing copy is marked, a repeated conflict gives up
  // through `aoDesistirDoConflito`, anything else is logged.
  base::Tarefa<std::optional<ZuConversation>> _patchComRevisao(std::string idRemoto, EnvioComRevisao enviar,
                                                                std::int64_t revisao, LeitorDeRevisao lerRevisao,
                                                                std::string rotulo,
                                                                std::function<bool()> aindaValido = {},
                                                                std::function<void()> aoDesistirDoConflito = {});
  base::Tarefa<void> _guardarRevisao(std::string id, std::int64_t revisao, std::function<bool()> aindaValido = {});
  // Pushes the conversation's model to its account copy; started, not awaited.
  void _sincronizarModeloDaConversa(const Conversation& conversa);

  // ---- deletions reported by the service; unmarking copies missing on the server ----
  // True when a local conversation was deleted.
  base::Tarefa<bool> aplicarExclusaoRemota(ZuDeletedConversation apagada);
  base::Tarefa<void> _desmarcarRemotaAusente(std::string idRemoto);

private:
  struct Internos;
  std::unique_ptr<Internos> internos_;
};

// The family inside the one state, for callers that include only this header.
SincronizacaoDaConta& sincronizacaoDaConta(AppState& estado);
const SincronizacaoDaConta& sincronizacaoDaConta(const AppState& estado);

} // namespace zerezi
