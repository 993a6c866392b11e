#pragma once
// Floating chat windows: the child processes of the main window, and what a
// floating window reads of its command line.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "app/desktop/abrir_janela_flutuante.hpp"
#include "base/tarefa.hpp"
#include "data/ligacao/endpoint_banco_ipc.hpp"

namespace zerezi {

struct ConfigJanelaFlutuante {
  std::string conversaId;
  std::string heartbeat; // the main process's heartbeat file, empty when none
  EndpointBancoIpc banco;
};

namespace janelas_flutuantes {

inline constexpr std::chrono::milliseconds kIntervaloDaVigia{3000};
inline constexpr std::chrono::milliseconds kIdadeMaximaDoPulso{9000};
inline constexpr std::chrono::milliseconds kIntervaloDoPulso{2000};
// The option naming the inherited descriptor the database token and the
// heartbeat path come through.
inline constexpr const char* kOpcaoDoCanal = "--zerezi-db-token-fd=";

// From `--zerezi-floating-chat=` (URI-decoded) and `--zerezi-db-port=`, a
// later argument replacing an earlier one; the token and the heartbeat path
// from `canal`, the text the parent put in the inherited pipe: the token on
// its first line, the heartbeat path (possibly empty) on the second. Only
// with a non-empty id and token (trimmed) and a positive port; none also
// when a token or a heartbeat path comes on the command line, where anyone
// could have put (or read) it.
std::optional<ConfigJanelaFlutuante> configJanelaFlutuante(const std::vector<std::string>& argumentos,
                                                           const std::optional<std::string>& canal);
// The same with the pipe named by `--zerezi-db-token-fd=`, read (and
// closed) once per process.
std::optional<ConfigJanelaFlutuante> configJanelaFlutuante(const std::vector<std::string>& argumentos);

// Without a heartbeat file completes at once. Otherwise every `intervalo`
// reads the file's modification time and, when that fails, the file is not
// a regular file of this user, or it is older than `idadeMaxima`, calls
// `aoSumir` once and completes.
base::Tarefa<void> vigiarJanelaPrincipal(ConfigJanelaFlutuante config, std::function<void()> aoSumir,
                                         std::chrono::milliseconds intervalo = kIntervaloDaVigia,
                                         std::chrono::milliseconds idadeMaxima = kIdadeMaximaDoPulso);

} // namespace janelas_flutuantes

// What a child window is started with: its options, variables for its
// environment, and a secret that reaches it only through an inherited pipe
// (when `opcaoDoSegredo` is set, the child gets that option followed by the
// pipe's descriptor number).
struct PreparoDaJanelaFilha {
  std::vector<std::string> argumentos;
  std::vector<std::pair<std::string, std::string>> ambiente;
  std::string segredo;
  std::string opcaoDoSegredo;
};

namespace janelas_flutuantes {

// A floating chat's start: its id (URI-encoded) and the link's port on the
// command line, the token and the heartbeat path through the pipe.
PreparoDaJanelaFilha preparoDaJanelaFlutuante(const std::string& conversaId, const EndpointBancoIpc& banco,
                                             const std::string& pulso);

} // namespace janelas_flutuantes

class ArquivoDoPulso;
class ServidorBancoIpc;

class JanelasFlutuantes {
public:
  static JanelasFlutuantes& instance();

  // At most this many child windows of both kinds, open or opening, at a time.
  static constexpr std::size_t kMaximoDeJanelas = 2;
  // How long a child is given to end after SIGTERM before it is killed.
  static constexpr std::chrono::milliseconds kPrazoParaEncerrar{3000};

  // A conversation in a floating window of its own. This desktop has none:
  // `indisponivel` at once, before anything else is looked at.
  base::Tarefa<ResultadoJanelaFlutuante> abrir(std::string conversaId);

  // Opens a messages window under the key "mensagens:" + `chave`:
  // `jaAberta` when that key is open or opening, `limite` at the maximum;
  // otherwise runs `preparar`, checks that the open is still valid (no
  // fecharTodas meanwhile, `aindaValido`), starts this executable with the
  // prepared options (its output discarded), checks again (when no longer
  // valid ends it as fecharTodas does and gives `falhou`) and gives `abriu`.
  // `aoEncerrar` runs once when the window's process ends for any reason,
  // and also for every failure after the key was taken.
  base::Tarefa<ResultadoJanelaFlutuante> abrirMensagens(std::function<bool()> aindaValido,
                                                        std::function<base::Tarefa<void>()> aoEncerrar,
                                                        std::string chave, std::function<bool()> emAtividade,
                                                        std::function<base::Tarefa<PreparoDaJanelaFilha>()> preparar);
  // Whether a window under "mensagens:" + `chave` is open or opening.
  bool abertaMensagens(const std::string& chave) const;
  // The process id of an open window, 0 when none.
  int pidDaJanela(const std::string& chaveCompleta) const;
  // Open windows plus those still starting.
  std::size_t quantas() const;
  bool cheio() const { return quantas() >= kMaximoDeJanelas; }

  // The program children are started from; this process's executable when
  // empty (tests start a stand-in).
  void usarExecutavel(std::string caminho) { executavel_ = std::move(caminho); }

  // Receives the ids of the conversations floating windows changed.
  std::function<void(const std::set<std::string>&)> aoMudarConversas;

  // Ends every window: opens under way give `falhou`, end callbacks run,
  // children get SIGTERM and kPrazoParaEncerrar to end (then SIGKILL), and
  // the heartbeat file and the database link are let go.
  base::Tarefa<void> fecharTodas();
  // Whether any window reports running work.
  bool temTrabalhoAtivo() const;

  struct Janela;

private:
  JanelasFlutuantes();
  ~JanelasFlutuantes();
  base::Tarefa<ResultadoJanelaFlutuante> abrirPreparada(std::string chave, bool flutuante, bool suportada,
                                                        std::function<bool()> aindaValido,
                                                        std::function<base::Tarefa<void>()> aoEncerrar,
                                                        std::function<bool()> emAtividade,
                                                        std::function<base::Tarefa<PreparoDaJanelaFilha>()> preparar);
  base::Tarefa<PreparoDaJanelaFilha> prepararFlutuante(std::string conversaId);
  base::Tarefa<void> pulsar(std::uint64_t geracao);

  std::string executavel_;
  std::uint64_t geracao_ = 0;
  std::set<std::string> flutuantes_;
  bool pulsoOcupado_ = false;
  std::unique_ptr<ArquivoDoPulso> pulso_;
  std::unique_ptr<ServidorBancoIpc> banco_;
};

} // namespace zerezi
