#include "ui/admin_page/admin_page.hpp"

#include <gtk/gtk.h>

namespace zerezi {

GtkWidget* AdminPage(AppState&) { return gtk_label_new("admin-contas"); }
GtkWidget* AvisosGlobaisPage(AppState&) { return gtk_label_new("avisos-globais"); }

} // namespace zerezi
