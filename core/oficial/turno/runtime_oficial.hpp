#pragma once
// What each installed coding-agent tool can take from a turn.
#include <string_view>

namespace zerezi {

// Said where the person chooses full access: the installed tools then get
// the flags that switch off their own approvals and sandbox (a source text,
// translated where it is drawn).
inline constexpr const char* kAvisoDoAcessoCompletoNosRuntimes =
    "Nos clientes oficiais de código (Codex, Claude Code e outros), o acesso completo passa as opções que desligam "
    "as aprovações e o sandbox do próprio cliente.";

// The runtime reads images the person attached (codex, claude, gemini,
// copilot, muse).
bool runtimeOficialRecebeImagem(std::string_view runtimeId);
// The runtime receives the application's tools through the local MCP bridge
// (codex, claude).
bool runtimeOficialRecebeMcp(std::string_view runtimeId);

} // namespace zerezi
