#pragma once
// The quiet hours of an MCP server's notifications, asked in one dialog.
#include <optional>
#include <utility>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// Start and end as minutes after local midnight.
using HorarioDeDescanso = std::pair<int, int>;

// The dialog "mcp-eventos-descanso-dialogo": the start and the end, each an
// hour and a minute (spins "mcp-eventos-descanso-<inicio|fim>-<hora|minuto>"),
// starting at `atual`. None when cancelled or closed.
base::Tarefa<std::optional<HorarioDeDescanso>> pedirHorarioDeDescanso(GtkWidget* origem, HorarioDeDescanso atual);

} // namespace zerezi
