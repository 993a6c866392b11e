#include "app/uso/recusa_da_conta.hpp"

namespace zerezi {

// The usage subsystem recognises its refusals here; until then nothing is one.
std::optional<RecusaDaConta> RecusaDaConta::de(const std::string&) { return std::nullopt; }

} // namespace zerezi
