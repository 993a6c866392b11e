#pragma once
// The modal dialog that installs a local store entry and shows its progress.
#include <optional>
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWindow GtkWindow;

namespace zerezi {

struct ItemDaLoja;

// The command line to run, or none when closed without one.
base::Tarefa<std::optional<std::string>> abrirDialogoInstalacaoMcp(GtkWindow* pai, ItemDaLoja item, std::string comando);

} // namespace zerezi
