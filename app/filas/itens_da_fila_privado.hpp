#pragma once
// What the shared items' units (sealing, running, applying) read alike.
#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "sync/canal_executor_crypto.hpp"

namespace zerezi::itens_da_fila {

// A text field of a queue object; empty when absent or of another type.
inline std::string texto(const nlohmann::json& j, const char* chave) {
  if (!j.is_object()) return {};
  auto it = j.find(chave);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The mode an item and a duration sample are filed under.
inline std::string modo(const Conversation& c) { return c.codigo ? "code" : c.zu ? "zu" : "chat"; }

// How many parts of a type the message has.
inline std::size_t contar(const Message& m, const char* tipo) {
  return static_cast<std::size_t>(
      std::count_if(m.parts.begin(), m.parts.end(), [&](const ContentPart& p) { return p.type() == tipo; }));
}

// A seal as the queue carries it.
inline nlohmann::json selado(const Selado &s) {
  return nlohmann::json{{"nonce", s.nonce}, {"ciphertext", s.ciphertext}};
}

} // namespace zerezi::itens_da_fila
