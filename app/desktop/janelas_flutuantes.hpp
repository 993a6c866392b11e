#pragma once
// Floating chat windows: the child processes of the main window, and what a
// floating window reads of its command line.
#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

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

class JanelasFlutuantes {
public:
  static JanelasFlutuantes& instance();

  // Receives the ids of the conversations floating windows changed.
  std::function<void(const std::set<std::string>&)> aoMudarConversas;

  // Kills every child window, waits up to 3 s, stops the database link.
  base::Tarefa<void> fecharTodas();
  // Whether any floating window reports running work.
  bool temTrabalhoAtivo() const;
};

} // namespace zerezi
