#include "ui/modelos_teste_admin_page/modelos_teste_admin_page.hpp"

#include <gtk/gtk.h>

namespace zerezi {

GtkWidget* ModelosTesteAdminPage(AppState&) { return gtk_label_new("modelos_teste_admin_page"); }

} // namespace zerezi
