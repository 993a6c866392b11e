#pragma once
// The notes-vault card of the connections hub: choose a vault folder, test
// it, switch it or disconnect it.
#include <functional>
#include <optional>
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// Asks for a folder; nothing when the person cancels.
using EscolhaDePasta = std::function<base::Tarefa<std::optional<std::string>>(GtkWidget* origem)>;

// The system folder chooser, confirming with "Usar esta pasta".
base::Tarefa<std::optional<std::string>> escolherPastaDoSistema(GtkWidget* origem);

// The card ("obsidian-cartao"); `aoMudar` runs after a vault was chosen or
// disconnected.
GtkWidget* ObsidianCartao(std::function<void()> aoMudar, EscolhaDePasta escolher = escolherPastaDoSistema);

} // namespace zerezi
