#pragma once
// The readable name of a model of an installed coding-agent tool.
#include <string>
#include <string_view>

namespace zerezi {

// "claude-sonnet-4-5-20250929" gives "Sonnet 4.5", "gpt-5.1-codex" gives
// "GPT-5.1 Codex"; any other id gives the empty text.
std::string nomeLegivelDeModeloOficial(std::string_view modelo);

} // namespace zerezi
