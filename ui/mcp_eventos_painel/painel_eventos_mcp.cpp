#include "ui/mcp_eventos_painel/painel_eventos_mcp.hpp"

#include <gtk/gtk.h>

namespace zerezi {

GtkWidget* PainelEventosDoMcp(AppState&, const ServidorMcp&, Mcp&) { return gtk_box_new(GTK_ORIENTATION_VERTICAL, 0); }

} // namespace zerezi
