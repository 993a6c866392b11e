#pragma once
// What one turn sends to a provider as history: the stored messages of the
// conversation with its summary in front, attachments carried the way the
// provider and model can take them, mentions, authors and recent tool work.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/estado/familia.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class ContentPart;
class Conversation;
class Message;
class ProviderProfile;
struct OutMessage;

class ContextoDaConversa : public FamiliaDoEstado<ContextoDaConversa> {
public:
  ContextoDaConversa();
  ~ContextoDaConversa();

  // Never fails as a whole: an attachment that cannot be read is skipped or
  // replaced by a notice. Taken by value: the task is lazy.
  base::Tarefa<std::vector<OutMessage>> _buildContext(ProviderProfile perfil, Conversation conversa,
                                                      std::vector<Message> mensagens);
};

} // namespace zerezi
