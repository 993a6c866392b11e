#pragma once
// The mentions of the compose box turned into the content parts that travel
// with the message: each one read under the reader's limits, only inside
// the conversation's project and only from the same account.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/mencoes/mencao_prompt.hpp"

namespace zerezi {

class AppState;
class ContentPart;
class Conversation;
class Message;

// A preparation that failed; the message is for the person (translated).
class FalhaDasMencoes : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// `partesDisponiveis`: where documents are looked up (the conversation's
// parts, then the pending attachments); `pedido`: the text being sent.
// Parts of type "mencao" in mention order; none without mentions.
base::Tarefa<std::vector<ContentPart>> prepararMencoes(AppState& estado, std::optional<Conversation> conversa,
                                                       std::vector<ContentPart> partesDisponiveis,
                                                       std::vector<MencaoPrompt> mencoes, std::string pedido);

// What the compose box offers after "@" besides the project: the account's
// other conversations (among the first 500 of the list), documents among the
// parts of the last 40 messages and the pending attachments, and the
// publishable addresses in the text of those messages. Empty without a
// conversation.
std::vector<MencaoPrompt> fontesDeMencoes(const AppState& estado, const Conversation* conversa,
                                          const std::vector<Message>& mensagens, const std::vector<ContentPart>& anexos);

} // namespace zerezi
