#include "ui/mascote/vista_do_mascote.hpp"

#include <gtk/gtk.h>

#include <stdexcept>

#include "motor/vista.hpp"

namespace zerezi {

void montarVistaDoMascote(GtkWidget* vista) {
  if (!vista || !GTK_IS_CONTAINER(vista)) throw std::runtime_error("the engine view is missing");
  if (motor::vista::eVista(vista) && !motor::vista::definirCorDeFundo(vista, "rgba(0,0,0,0)"))
    throw std::runtime_error("the engine view refused a transparent background");
  if (GtkWidget* antigo = gtk_bin_get_child(GTK_BIN(vista))) gtk_container_remove(GTK_CONTAINER(vista), antigo);
  // The mascot's own view arrives with the companion pages; an empty box
  // keeps the window transparent until then.
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(caixa, "mascote_desktop");
  gtk_widget_set_size_request(caixa, 168, 280);
  gtk_widget_show(caixa);
  gtk_container_add(GTK_CONTAINER(vista), caixa);
}

} // namespace zerezi
