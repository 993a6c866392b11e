#include "ui/personalidade_page/personalidade_page.hpp"

#include <gtk/gtk.h>

namespace zerezi {

GtkWidget* PersonalidadePage(AppState&, bool) { return gtk_label_new("personalidade"); }
void instalarPaginaDePersonalidade() {}

} // namespace zerezi
