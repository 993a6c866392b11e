#include "ui/admin_hub_page/admin_hub_page.hpp"

#include <gtk/gtk.h>

namespace zerezi {

GtkWidget* AdminHubPage(AppState&) { return gtk_label_new("admin_hub_page"); }

} // namespace zerezi
