#include "ui/tarefas_longas_page/tarefas_longas_page.hpp"

#include <gtk/gtk.h>

namespace zerezi {

GtkWidget* tarefasLongasPage(bool) { return gtk_box_new(GTK_ORIENTATION_VERTICAL, 0); }

} // namespace zerezi
