#pragma once
// The scheduled reports of the account's MCP connections: the section (of
// one server, or of every compatible one) and the page that holds it.
#include <optional>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
struct ServidorMcp;

GtkWidget* SecaoRelatoriosProgramados(AppState& estado, std::optional<ServidorMcp> servidor);
// Opens the "relatorios-programados" screen.
void abrirRelatoriosProgramados(AppState& estado, GtkWidget* origem);

} // namespace zerezi
