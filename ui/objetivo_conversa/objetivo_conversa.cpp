#include "ui/objetivo_conversa/objetivo_conversa.hpp"

#include <gtk/gtk.h>

namespace zerezi {

GtkWidget* objetivoDaConversa(std::string) { return gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0); }
GtkWidget* cartaoDaTarefaLonga(std::string) { return gtk_box_new(GTK_ORIENTATION_VERTICAL, 0); }

// ---- long-missions page block: stands until the goal card's notice lands ----
GtkWidget* avisoPrioridadeParcial(bool, int) { return gtk_box_new(GTK_ORIENTATION_VERTICAL, 0); }

} // namespace zerezi
