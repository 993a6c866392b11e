#include "ui/personalizar_cartoes/cartoes_personalizar.hpp"

#include <gtk/gtk.h>

namespace zerezi {

GtkWidget* criarCartaoPersonalizar(CartaoPersonalizar) { return gtk_box_new(GTK_ORIENTATION_VERTICAL, 0); }
GtkWidget* GradePersonalizar(std::vector<GtkWidget*>) { return gtk_box_new(GTK_ORIENTATION_VERTICAL, 0); }
GtkWidget* TituloSecaoPersonalizar(const std::string& titulo, int, bool) { return gtk_label_new(titulo.c_str()); }

} // namespace zerezi
