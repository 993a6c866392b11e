#include "ui/chat/medidor_da_conversa.hpp"

#include <gtk/gtk.h>

namespace zerezi {

GtkWidget* MedidorDaConversa(AppState&, std::function<std::optional<std::string>()>) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_no_show_all(caixa, TRUE);
  return caixa;
}

} // namespace zerezi
