#pragma once
// Floating chat windows: the child processes of the main window, and what a
// floating window reads of its command line.
#include <chrono>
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

// From `--zerezi-floating-chat=`, `--zerezi-parent-heartbeat=` (both
// URI-decoded), `--zerezi-db-port=` and `--zerezi-db-token=`, a later
// argument replacing an earlier one. Without a token argument the token
// comes from `tokenDoAmbiente`. Only with a non-empty id and token (trimmed)
// and a positive port; else none.
std::optional<ConfigJanelaFlutuante> configJanelaFlutuante(const std::vector<std::string>& argumentos,
                                                           const std::optional<std::string>& tokenDoAmbiente);
// The same with the token the main process put in this process's
// environment (read once per process and then removed from it).
std::optional<ConfigJanelaFlutuante> configJanelaFlutuante(const std::vector<std::string>& argumentos);

// Without a heartbeat file completes at once. Otherwise every `intervalo`
// reads the file's modification time and, when that fails or is older than
// `idadeMaxima`, calls `aoSumir` once and completes.
base::Tarefa<void> vigiarJanelaPrincipal(ConfigJanelaFlutuante config, std::function<void()> aoSumir,
                                         std::chrono::milliseconds intervalo = kIntervaloDaVigia,
                                         std::chrono::milliseconds idadeMaxima = kIdadeMaximaDoPulso);

} // namespace janelas_flutuantes

// What a child window is started with: its options, and the variables only
// the child's environment gets (secrets never go on a command line).
struct PreparoDaJanelaFilha {
  std::vector<std::string> argumentos;
  std::vector<std::pair<std::string, std::string>> ambiente;
};

class JanelasFlutuantes {
public:
  static JanelasFlutuantes& instance();

  // At most this many child windows, open or opening, at a time.
  static constexpr std::size_t kMaximoDeJanelas = 2;

  // Opens a messages window under the key "mensagens:" + `chave`:
  // `jaAberta` when that key is open or opening, `limite` at the maximum;
  // otherwise runs `preparar`, checks `aindaValido`, starts this executable
  // with the prepared options (its output discarded), checks `aindaValido`
  // again (when false kills it, waits up to 3 s and gives `falhou`) and gives
  // `abriu`. `aoEncerrar` runs once when the window's process ends for any
  // reason, and also for every failure after the key was taken.
  base::Tarefa<ResultadoJanelaFlutuante> abrirMensagens(std::function<bool()> aindaValido,
                                                        std::function<base::Tarefa<void>()> aoEncerrar,
                                                        std::string chave, std::function<bool()> emAtividade,
                                                        std::function<base::Tarefa<PreparoDaJanelaFilha>()> preparar);
  // Whether a window under "mensagens:" + `chave` is open or opening.
  bool abertaMensagens(const std::string& chave) const;
  // The process id of an open window, 0 when none.
  int pidDaJanela(const std::string& chaveCompleta) const;
  std::size_t quantas() const;

  // The program children are started from; this process's executable when
  // empty (tests start a stand-in).
  void usarExecutavel(std::string caminho) { executavel_ = std::move(caminho); }

  // Receives the ids of the conversations floating windows changed.
  std::function<void(const std::set<std::string>&)> aoMudarConversas;

  // Kills every child window, waits up to 3 s, stops the database link.
  base::Tarefa<void> fecharTodas();
  // Whether any floating window reports running work.
  bool temTrabalhoAtivo() const;

  struct Janela;

private:
  std::string executavel_;
};

} // namespace zerezi
