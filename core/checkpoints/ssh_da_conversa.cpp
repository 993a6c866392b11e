#include "core/checkpoints/ssh_da_conversa.hpp"

namespace zerezi {

std::function<ClienteSsh*(const std::string& conversa)> clienteSshDaConversa;

} // namespace zerezi
