#pragma once
// The account side of the installed coding-agent tools as the provider
// screens use it: their state, sign-in, sign-out, version and installation.
// The tools are run as child processes found in PATH; an install runs only
// the command the person confirmed.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/tarefa.hpp"

namespace zerezi {

class ProviderProfile;

struct EstadoRuntimeOficial {
  bool instalado = false;
  bool conectado = false;
  std::string mensagem;
  bool exigeLogin = true;
  // Installed, and signed in where the sign-in state is known.
  bool podeExecutar() const { return instalado && (!exigeLogin || conectado); }
};

struct InicioLoginOficial {
  bool jaConectado = false;
  std::string mensagem;
  std::optional<std::string> url; // to open in the browser
};

struct ResultadoLogoutRuntime {
  bool desconectado = false;
  std::string mensagem;
};

// How a tool signs in: its own command, run in the background, or its
// interactive client opened in a terminal the person sees.
struct InvocacaoDeLogin {
  std::vector<std::string> argumentos;
  std::string executavelPadrao; // when none was found
  bool emTerminal = false;
};

struct ProgressoInstalacaoRuntime {
  std::string etapa;
  std::string detalhe;
  std::optional<double> fracao; // 0..1
};

struct ResultadoInstalacaoRuntime {
  bool ok = false;
  std::string mensagem;
};

class RuntimeOficial {
public:
  RuntimeOficial() = delete;

  // The program of a tool ("qwen-zai" runs "qwen").
  static std::string executavel(std::string_view id);

  // Never fails. codex is asked through its app-server, claude through
  // `auth status`; the others only say whether they run.
  static base::Tarefa<EstadoRuntimeOficial> estado(std::string id);
  // `--version`'s standard output and error joined, cut at 500 characters;
  // "" when the tool is missing or fails.
  static base::Tarefa<std::string> versaoInstalada(std::string id);

  // Raises std::runtime_error "Runtime oficial desconhecido: <id>" (codex
  // signs in through its app-server instead).
  static InvocacaoDeLogin invocacaoDeLogin(std::string_view id);
  // Raises std::runtime_error "Runtime sem logout direto: <id>".
  static std::vector<std::string> invocacaoDeLogout(std::string_view id);
  // Fails (std::runtime_error) with the state's message when the tool is missing.
  static base::Tarefa<InicioLoginOficial> iniciarLogin(std::string id);
  // Fails (std::runtime_error) when the tool is missing or refuses.
  static base::Tarefa<ResultadoLogoutRuntime> desconectar(std::string id);
  // One word asked through the runtime transport; fails (LlmException or a
  // time-out) when the account does not answer.
  static base::Tarefa<void> validarConta(ProviderProfile perfil);

  // The tool in the first graphical terminal found (x-terminal-emulator,
  // gnome-terminal, konsole), detached; raises when there is none.
  static void abrirClienteInterativo(const std::string& executavel, const std::vector<std::string>& argumentos,
                                     const std::vector<std::pair<std::string, std::string>>& ambiente = {});
  // codex's sign-in page from its app-server, which stays up (at most 900 s)
  // to finish the sign-in; one at a time.
  static base::Tarefa<InicioLoginOficial> iniciarLoginCodex(std::string executavel);
  static void encerrarLoginCodex();
  static bool loginCodexPendente();

  // Only one at a time. Runs no installer: a tool that is not on this
  // computer has to be installed by the person from its maker, and the
  // result says so; a tool found (before or after) is a success.
  static base::Tarefa<ResultadoInstalacaoRuntime>
  instalar(std::string id, std::function<void(const ProgressoInstalacaoRuntime&)> aoProgredir);
  // Shows `confirmar` the exact command (the tool's npm package) and runs it
  // only on a true answer; a tool without one is installed from its page.
  static base::Tarefa<ResultadoInstalacaoRuntime>
  instalar(std::string id, std::function<base::Tarefa<bool>(std::string comando)> confirmar,
           std::function<void(const ProgressoInstalacaoRuntime&)> aoProgredir);
  // Also stops a running installer.
  static void cancelarInstalacao();
  // Whether an installation holds the one place, a cancelled one until it has
  // wound down.
  static bool instalacaoEmAndamento();
};

// How long a tool's installation is expected to take.
std::chrono::seconds tempoEsperadoDaInstalacao(std::string_view id);
// The fraction to draw: the reported one clamped to 0..1, else one that grows
// with the elapsed time from 0.12 to 0.88 over the expected time.
double progressoVisualDaInstalacao(std::chrono::milliseconds decorrido, std::optional<double> fracao,
                                   std::string_view id);
// The expected time less the elapsed, none once it has run out.
std::optional<std::chrono::milliseconds> tempoRestanteVisualDaInstalacao(std::chrono::milliseconds decorrido,
                                                                         std::string_view id);

} // namespace zerezi
