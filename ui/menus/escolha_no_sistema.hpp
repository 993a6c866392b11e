#pragma once
// The system's file chooser, awaited on the main loop without a nested loop
// of its own: the chosen path, or nothing when the person cancelled.
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi::largura {

enum class EscolhaNoSistema { pasta, arquivo };

// Modal to the window of `origem`; `filtro` names the one filter shown for a
// file choice (all files, or only those matching `padroes` or of the MIME
// types `tipos`), none for no filter.
base::Tarefa<std::optional<std::string>> escolherNoSistema(GtkWidget* origem, std::string titulo, EscolhaNoSistema tipo,
                                                           std::optional<std::string> filtro = std::nullopt,
                                                           std::vector<std::string> padroes = {},
                                                           std::vector<std::string> tipos = {});

} // namespace zerezi::largura
