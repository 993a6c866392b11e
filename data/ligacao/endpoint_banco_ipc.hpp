#pragma once
// Where a floating window finds the main process's database link. The port
// travels on the child's command line; the token only in its environment,
// so other users cannot read it from the process list.
#include <optional>
#include <string>
#include <vector>

#include <gio/gio.h>

namespace zerezi {

struct EndpointBancoIpc {
  int porta = 0;
  std::string token; // 64 lower-case hexadecimal digits
};

inline constexpr const char* kOpcaoDaPortaDoBanco = "--zerezi-db-port=";
inline constexpr const char* kVariavelDoTokenDoBanco = "ZEREZI_DB_TOKEN";

// "--zerezi-db-port=<porta>", for the child's command line.
std::string opcaoDaPortaDoBanco(const EndpointBancoIpc& endpoint);

// Puts the token in the environment of the children this launcher starts.
void entregarTokenDoBanco(GSubprocessLauncher* lancador, const EndpointBancoIpc& endpoint);

// In the child: the port from its arguments, the token from its environment.
// The variable is removed once read, so nothing the window starts inherits
// it. Empty without the port option; std::invalid_argument when the port or
// the token is malformed or the token is missing.
std::optional<EndpointBancoIpc> endpointDoBancoRecebido(const std::vector<std::string>& argumentos);

bool tokenDoBancoValido(const std::string& token);

} // namespace zerezi
