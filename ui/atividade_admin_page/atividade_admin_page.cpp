#include "ui/atividade_admin_page/atividade_admin_page.hpp"

#include <gtk/gtk.h>

namespace zerezi {

GtkWidget* AtividadeAdminPage(AppState&) { return gtk_label_new("atividade_admin_page"); }

} // namespace zerezi
