#pragma once
// The turn of an installed coding-agent tool for a project on an SSH server:
// the tool runs on the server, in the project folder, found on the PATH of
// the account the conversation's terminal is connected as. Everything rides
// that terminal's connection: an SFTP channel for a private request folder
// and the photographs of the project, one exec channel whose output streams
// into the turn, and a remote forward that lends the application's tools.
#include <optional>
#include <string>
#include <vector>

#include "base/fluxo.hpp"

namespace zerezi {
struct ChatOptions;
struct LlmEvent;
struct OutMessage;
class ProviderProfile;
} // namespace zerezi

namespace zerezi::runtime_oficial {

base::Fluxo<LlmEvent> turnoRemoto(std::vector<OutMessage> mensagens, std::string modelo, ChatOptions opcoes,
                                  ProviderProfile perfil, std::optional<std::string> system);

// What an SSH project's turn answers when its terminal is not connected.
std::string recadoProjetoNoutraMaquina(const std::string& pasta, const std::string& id);

// The shell line that ends the process group `grupo` on the server, TERM
// first and KILL after, and prints "vivo" when something of it is left.
std::string comandoParaEncerrarGrupoRemoto(int grupo);

} // namespace zerezi::runtime_oficial
