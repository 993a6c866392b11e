#include "ui/biblioteca/biblioteca_page.hpp"

#include <gtk/gtk.h>

namespace zerezi {

GtkWidget* BibliotecaPage(AppState&, std::optional<std::string>, bool) { return gtk_label_new("biblioteca"); }
void instalarPaginaDaBiblioteca() {}

} // namespace zerezi
