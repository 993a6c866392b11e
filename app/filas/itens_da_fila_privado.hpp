#pragma once
// What the shared items' units (sealing, running, applying) read alike.
#include <string>

#include <nlohmann/json.hpp>

#include "data/registros/conversation.hpp"

namespace zerezi::itens_da_fila {

// A text field of a queue object; empty when absent or of another type.
inline std::string texto(const nlohmann::json& j, const char* chave) {
  if (!j.is_object()) return {};
  auto it = j.find(chave);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The mode an item and a duration sample are filed under.
inline std::string modo(const Conversation& c) { return c.codigo ? "code" : c.zu ? "zu" : "chat"; }

} // namespace zerezi::itens_da_fila
