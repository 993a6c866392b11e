#include "ui/painel_recursos_tarefa/painel_recursos_tarefa.hpp"

#include <gtk/gtk.h>

namespace zerezi {

GtkWidget* painelRecursosTarefa(std::string) { return gtk_box_new(GTK_ORIENTATION_VERTICAL, 0); }
GtkWidget* recursosDoExecutorLocal() { return gtk_box_new(GTK_ORIENTATION_VERTICAL, 0); }
GtkWidget* painelRecursosPareados(BuscarRecursosPareados) { return gtk_box_new(GTK_ORIENTATION_VERTICAL, 0); }

} // namespace zerezi
