#include "ui/painel_admin_page/painel_admin_page.hpp"

#include <gtk/gtk.h>

namespace zerezi {

GtkWidget* PainelAdminPage(AppState&, const std::string&, const std::string&) { return gtk_label_new("painel_admin_page"); }

} // namespace zerezi
