#include "ui/feedback_admin_page/feedback_admin_page.hpp"

#include <gtk/gtk.h>

namespace zerezi {

GtkWidget* FeedbackAdminPage(AppState&) { return gtk_label_new("feedback_admin_page"); }

} // namespace zerezi
