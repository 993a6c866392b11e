#pragma once
// The system's file chooser, awaited on the main loop without a nested loop
// of its own: the chosen path, or nothing when the person cancelled.
#include <optional>
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi::largura {

enum class EscolhaNoSistema { pasta, arquivo };

// Modal to the window of `origem`; `filtro` names the one filter shown (all
// files) for a file choice, none for no filter.
base::Tarefa<std::optional<std::string>> escolherNoSistema(GtkWidget* origem, std::string titulo, EscolhaNoSistema tipo,
                                                           std::optional<std::string> filtro = std::nullopt);

} // namespace zerezi::largura
