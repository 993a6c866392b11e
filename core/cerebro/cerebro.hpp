#pragma once
// The model work on a conversation's history: whether it is due for
// compaction, the compaction itself, and the person's memories.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/tarefa.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"

namespace zerezi {

class Db;
class Store;

// Characters (UTF-16 units) / 3.4, rounded up; 0 for an empty text.
std::int64_t estimarTokens(std::string_view texto);

class Cerebro {
public:
  // One question to the model (one user message, no reasoning, no web
  // search, temperature 0.2); the answer trimmed. A provider failure raises.
  static base::Tarefa<std::string> _perguntar(std::string chave, std::string pergunta, std::string sistema,
                                              std::string modelo, ProviderProfile perfil);

  // `forcar` is the provider's own choice of automatic summaries: false
  // forbids, true allows even with `autoCompact` off, none follows it.
  // `usados` is what the conversation takes of the window now.
  static bool precisaCompactar(const std::vector<Message>& mensagens, std::int64_t janela,
                               std::optional<bool> forcar, std::int64_t limite, std::int64_t usados,
                               bool autoCompact);

  // Summarises all but the last 6 of the conversation's live turns (when
  // there are at least 8) into one "summary" row, 1 ms after the last
  // summarised one, and marks those compacted, all in one transaction. None
  // when the conversation is another account's, there is too little, the
  // model gave nothing usable, or the local account (or its generation), the
  // conversation's owner or `identidadeValida` changed on the way. Once
  // stored, the summarised ones are marked compacted in `mensagens` too, so
  // a context built from them before any reload leaves them out.
  static base::Tarefa<std::optional<Message>> compactar(Db& db, const Store& store, std::string chave,
                                                        Conversation conversa, std::vector<Message>& mensagens,
                                                        std::string modelo, ProviderProfile perfil,
                                                        std::function<bool()> identidadeValida = {});

  // Stores, as the local account's, at most 5 facts about the person that
  // the model finds in the last turns and the account does not hold yet;
  // answers how many were stored. Nothing while memory is off.
  static base::Tarefa<std::int64_t> extrair(Db& db, const Store& store, std::string chave,
                                            std::vector<Message> mensagens, std::string modelo, std::string origem,
                                            ProviderProfile perfil);

  // The account's active memories for the system prompt, the most recently
  // updated first; empty when memory is off or holds nothing.
  static base::Tarefa<std::string> blocoDeMemoria(Db& db, std::string conta, bool memoriaAtiva);

  // The items of a model's list answer: a JSON list of texts (the first "["
  // to the last "]"), else one per bulleted line.
  static std::vector<std::string> _lerLista(const std::string& resposta);

  // The instruction of the extraction, with the facts already stored.
  static std::string sistemaDaExtracao(const std::vector<std::string>& guardados);
};

} // namespace zerezi
