#pragma once
// The companion's conversation as the account keeps it.
#include <string>
#include <vector>

namespace zerezi {

class Message;

namespace conversa_da_conta {

// Ids of companion conversations: "dazudir-…", short, without blanks or slashes.
bool ehConversaDeDazudir(const std::string& id);

// Local companion reports and legacy entries the snapshot does not hold yet.
std::vector<Message> locaisDaDazudirQueFicam(const std::vector<Message>& locais,
                                             const std::vector<Message>& doRetrato);

} // namespace conversa_da_conta
} // namespace zerezi
