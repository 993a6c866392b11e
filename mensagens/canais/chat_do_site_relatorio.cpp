#include "mensagens/canais/chat_do_site_relatorio.hpp"

#include <gtk/gtk.h>

#include <nlohmann/json.hpp>

namespace zerezi {

// Placeholder until the report lands.
GtkWidget* RelatorioDoChatSite(const nlohmann::json&) { return gtk_box_new(GTK_ORIENTATION_VERTICAL, 0); }

} // namespace zerezi
