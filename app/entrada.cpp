// The application module's entry. For now it only fills the view, so that the
// host draws its first frame and shows the window.
#include <gtk/gtk.h>

#include "motor/entrada.hpp"

extern "C" __attribute__((visibility("default"))) void zerezi_app_core_main(motor::Aplicativo* app) {
  GtkWidget* conteudo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(conteudo, "conteudo_do_app");
  gtk_widget_show(conteudo);
  gtk_container_add(GTK_CONTAINER(app->conteudo()), conteudo);
}
