#include "ui/personalizar/personalizar_page.hpp"

#include <gtk/gtk.h>

namespace zerezi {

GtkWidget* PersonalizarPage(AppState&, bool) { return gtk_label_new("personalizar"); }
void instalarPaginaDePersonalizar() {}

} // namespace zerezi
