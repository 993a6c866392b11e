#include "ui/relatorio_uso_page/relatorio_uso_page.hpp"

#include <gtk/gtk.h>

namespace zerezi {

GtkWidget* RelatorioUsoPage(AppState&) { return gtk_label_new("relatorio_uso_page"); }

} // namespace zerezi
