#pragma once
// Account refusals (limits, plan, blocked account) recognised in an error text.
#include <optional>
#include <string>

namespace zerezi {

struct RecusaDaConta {
  std::string mensagem;
  // The refusal in `texto`, with its message for the person, or none.
  static std::optional<RecusaDaConta> de(const std::string& texto);
};

} // namespace zerezi
