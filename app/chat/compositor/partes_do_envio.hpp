#pragma once
// The parts a message leaves with when the person mentioned things.
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/mencoes/mencao_prompt.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"

namespace zerezi {

class AppState;
class Message;

// The attachments followed by the parts of the mentions, whose documents are
// looked up among those of `mensagens` and then the attachments. The
// messages are read before this returns. Raises what prepararMencoes raises.
base::Tarefa<std::vector<ContentPart>> partesComMencoes(AppState& estado, std::optional<Conversation> conversa,
                                                        const std::vector<Message>& mensagens,
                                                        std::vector<ContentPart> anexos,
                                                        std::vector<MencaoPrompt> mencoes, std::string texto);

} // namespace zerezi
