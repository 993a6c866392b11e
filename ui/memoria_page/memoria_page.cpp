#include "ui/memoria_page/memoria_page.hpp"

#include <gtk/gtk.h>

namespace zerezi {

GtkWidget* MemoriaPage(AppState&, bool) { return gtk_label_new("memoria"); }
void instalarPaginaDeMemoria() {}

} // namespace zerezi
