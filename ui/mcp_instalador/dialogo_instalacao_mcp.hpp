#pragma once
// The modal dialog that installs a local store entry and shows its progress.
#include <cstdint>
#include <optional>
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWindow GtkWindow;

namespace zerezi {

struct ItemDaLoja;

// The command line to run, or none when closed without one. The dialog
// never starts the server: the caller registers and tests it.
// A panel named "instalacao-mcp"; it cannot be closed while installing.
base::Tarefa<std::optional<std::string>> abrirDialogoInstalacaoMcp(GtkWindow* pai, ItemDaLoja item, std::string comando);

// "512 B", "1.5 KB", "2.0 MB": the bytes line of the dialog.
std::string bytesDaInstalacaoMcp(std::int64_t n);

} // namespace zerezi
