#pragma once
// What each installed coding-agent tool can take from a turn.
#include <string_view>

namespace zerezi {

// The runtime reads images the person attached (codex, claude, gemini,
// copilot, muse).
bool runtimeOficialRecebeImagem(std::string_view runtimeId);
// The runtime receives the application's tools through the local MCP bridge
// (codex, claude).
bool runtimeOficialRecebeMcp(std::string_view runtimeId);

} // namespace zerezi
