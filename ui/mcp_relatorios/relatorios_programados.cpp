#include "ui/mcp_relatorios/relatorios_programados.hpp"

#include <gtk/gtk.h>

#include "core/mcp/mcp.hpp"

namespace zerezi {

GtkWidget* SecaoRelatoriosProgramados(AppState&, std::optional<ServidorMcp>) {
  return gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
}
void abrirRelatoriosProgramados(AppState&, GtkWidget*) {}

} // namespace zerezi
