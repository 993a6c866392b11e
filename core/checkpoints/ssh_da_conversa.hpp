#pragma once
// The SSH connection of a conversation's open terminal. The checkpoints sit
// below the terminal, which installs this when its registry is made; until
// then no conversation has one.
#include <functional>
#include <string>

namespace zerezi {

class ClienteSsh;

extern std::function<ClienteSsh*(const std::string& conversa)> clienteSshDaConversa;

} // namespace zerezi
