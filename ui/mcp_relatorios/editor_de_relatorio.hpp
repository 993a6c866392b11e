#pragma once
// The dialogs of the scheduled-reports section: the report editor and the
// choice of the connection a new report runs against.
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/mcp_eventos/mcp_eventos.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct ServidorMcp;

// What the editor closed with: every text trimmed.
struct RelatorioEditado {
  AgendaDeRelatorio agenda;
  std::string nome;
  std::string pedido;
  std::string fuso;
};

// Named "mcp-eventos-editor". For an edit (`original` given) the schedule
// field starts with the report's schedule described, and while it still
// reads so the report's own schedule is kept, since not every description
// reads back. None when cancelled or closed.
base::Tarefa<std::optional<RelatorioEditado>> editarRelatorioNoDialogo(GtkWidget* origem,
                                                                        std::optional<RelatorioProgramado> original,
                                                                        std::string fuso);

// The "Escolher conexão" dialog (named "relatorios-mcp-escolher"), one row
// per server named "relatorios-mcp-<slug>"; none when dismissed.
base::Tarefa<std::optional<ServidorMcp>> escolherConexaoDoRelatorio(GtkWidget* origem,
                                                                     std::vector<ServidorMcp> servidores);

} // namespace zerezi
