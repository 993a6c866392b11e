#include "ui/tarefas_paralelas_painel/tarefas_paralelas_painel.hpp"

#include <gtk/gtk.h>

namespace zerezi {

GtkWidget* TarefasParalelasPainel(std::string) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(caixa, "tarefas-paralelas-painel");
  return caixa;
}

} // namespace zerezi
