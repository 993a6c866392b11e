// The yardstick of bench/memoria_ociosa: a GTK window with one label and
// nothing else, left idle.
#include <gtk/gtk.h>

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), 1200, 800);
  gtk_container_add(GTK_CONTAINER(janela), gtk_label_new("Olá"));
  g_signal_connect(janela, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(janela);
  gtk_main();
  return 0;
}
