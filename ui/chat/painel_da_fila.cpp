#include "ui/chat/painel_da_fila.hpp"

#include <gtk/gtk.h>

namespace zerezi {

GtkWidget* PainelDaFilaDaConversa(AppState&, std::function<std::optional<std::string>()>, bool) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_no_show_all(caixa, TRUE);
  return caixa;
}

} // namespace zerezi
