#pragma once
// What the shared items' units (sealing, running, applying) read alike.
#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"

#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "sync/canal_executor_crypto.hpp"

namespace zerezi::itens_da_fila {

// A text field of a queue object; empty when absent or of another type.
using base::campo::texto;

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
