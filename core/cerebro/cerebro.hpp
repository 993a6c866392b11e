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

// Characters (UTF-16 units) / 3.4, rounded up; 0 for an empty text.
std::int64_t estimarTokens(std::string_view texto);

class Cerebro {
public:
  // `autoResumo` already resolved (the provider's, else the setting).
  static bool precisaCompactar(const std::vector<Message>& mensagens, std::int64_t janela, bool autoResumo,
                               std::int64_t limite, std::int64_t total);

  // Summarises all but the last 6 of the live turns (when there are at
  // least 8) into one "summary" row stored right after the last summarised
  // one, which are marked compacted. None when nothing was summarised, the
  // model gave nothing usable or `identidadeValida` turned false.
  static base::Tarefa<std::optional<Message>> compactar(Db& db, std::string conta, std::string chave,
                                                        Conversation conversa, std::vector<Message> mensagens,
                                                        std::string modelo, ProviderProfile perfil,
                                                        std::function<bool()> identidadeValida);

  // Stores what the conversation says of the person that the account's
  // memories do not hold yet; answers how many were stored.
  static base::Tarefa<std::int64_t> extrair(Db& db, std::string conta, std::string chave,
                                            std::vector<Message> mensagens, std::string modelo, std::string titulo,
                                            ProviderProfile perfil);

  // The account's active memories for the system prompt, the most recently
  // updated first; empty when memory is off or holds nothing.
  static base::Tarefa<std::string> blocoDeMemoria(Db& db, std::string conta, bool memoriaAtiva);

  // The memory lines of a model's answer (a JSON list of texts, else one
  // per line), trimmed and without repeats.
  static std::vector<std::string> lerMemorias(const std::string& bruto);
};

} // namespace zerezi
