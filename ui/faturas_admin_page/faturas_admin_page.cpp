#include "ui/faturas_admin_page/faturas_admin_page.hpp"

#include <gtk/gtk.h>

namespace zerezi {

GtkWidget* FaturasAdminPage(AppState&) { return gtk_label_new("faturas_admin_page"); }

} // namespace zerezi
