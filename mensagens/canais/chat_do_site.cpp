#include "mensagens/canais/chat_do_site.hpp"

#include <gtk/gtk.h>

namespace zerezi {

GtkWidget* ChatDoSiteCartao() { return gtk_box_new(GTK_ORIENTATION_VERTICAL, 0); }

} // namespace zerezi
