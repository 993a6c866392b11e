#include "ui/analytics/analytics_page.hpp"

#include <gtk/gtk.h>

namespace zerezi {

GtkWidget* AnalyticsAdminPage(AppState&, const std::string&) { return gtk_label_new("analytics_page"); }

} // namespace zerezi
