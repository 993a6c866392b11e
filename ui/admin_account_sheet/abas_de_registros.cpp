#include "ui/admin_account_sheet/abas_de_registros.hpp"

#include <gtk/gtk.h>

namespace zerezi {

GtkWidget* AbaConversasAdmin(CarregarRegistros) { return gtk_label_new("conversas"); }
GtkWidget* AbaHistoricoContaAdmin(CarregarRegistros) { return gtk_label_new("historico"); }
GtkWidget* AbaFaturasContaAdmin(CarregarRegistros, CarregarComprovante) { return gtk_label_new("faturas"); }

} // namespace zerezi
