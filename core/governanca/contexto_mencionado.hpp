#pragma once
// The block that puts what the person mentioned in a prompt before the
// model, as cited content and never as instructions.
#include <optional>
#include <string>
#include <vector>

namespace zerezi {

class ContextoMencionado {
public:
  // The stored mention payloads of a message, in order (none for a part
  // without text). At most 8 are looked at, 6,240 characters each and
  // 24,000 for the block; an entry that is not a JSON object with a text
  // `contexto` is skipped. The empty text when nothing is usable.
  static std::string lerContexto(const std::vector<std::optional<std::string>>& textos);
};

} // namespace zerezi
