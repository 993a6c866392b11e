#include "mensagens/canais/canais_bot.hpp"

#include <gtk/gtk.h>

namespace zerezi {

GtkWidget* CanaisBot() { return gtk_box_new(GTK_ORIENTATION_VERTICAL, 0); }

} // namespace zerezi
