#include "ui/importar_page/importar_page.hpp"

#include <gtk/gtk.h>

namespace zerezi {

GtkWidget* ImportarPage(AppState&, bool) { return gtk_label_new("importar"); }
void instalarPaginaDeImportar() {}

} // namespace zerezi
