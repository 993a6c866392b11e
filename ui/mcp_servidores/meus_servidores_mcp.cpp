#include "ui/mcp_servidores/meus_servidores_mcp.hpp"

#include <gtk/gtk.h>

#include "core/mcp/mcp.hpp"

namespace zerezi {

GtkWidget* MeusServidoresMcp(AppState&, OpcoesMeusServidoresMcp) { return gtk_box_new(GTK_ORIENTATION_VERTICAL, 0); }
void abrirFichaDoServidorMcp(AppState&, GtkWidget*, const ServidorMcp&) {}
void abrirFormularioMcp(AppState&, GtkWidget*, std::optional<ServidorMcp>, std::optional<ItemDaLoja>) {}

} // namespace zerezi
