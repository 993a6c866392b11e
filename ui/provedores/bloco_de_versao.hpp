#pragma once
// The version of an installed coding-agent tool, in the compact form the
// provider card shows (no updater here).
#include <string>
#include <string_view>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// Only the tools of the account presets are ever run.
bool runtimeConhecido(std::string_view runtimeId);
// The first non-empty line of `tool --version`, trimmed and cut.
std::string linhaDaVersao(std::string_view saida);

// Named "bloco-versao-<runtimeId>"; asks the tool for its version when shown.
GtkWidget* BlocoDeVersaoDoProvedor(const std::string& runtimeId, bool compacto = true);

} // namespace zerezi
