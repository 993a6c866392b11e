// The yardstick of bench/mascote_desktop: an idle GTK window of the mascot's
// size and kind (transparent, undecorated, above, out of the taskbar).
#include <gtk/gtk.h>

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (GdkVisual* v = gdk_screen_get_rgba_visual(gtk_widget_get_screen(janela))) gtk_widget_set_visual(janela, v);
  gtk_widget_set_app_paintable(janela, TRUE);
  gtk_window_set_decorated(GTK_WINDOW(janela), FALSE);
  gtk_window_set_keep_above(GTK_WINDOW(janela), TRUE);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(janela), TRUE);
  gtk_window_set_accept_focus(GTK_WINDOW(janela), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(janela), 168, 280);
  gtk_container_add(GTK_CONTAINER(janela), gtk_label_new("Bit"));
  g_signal_connect(janela, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(janela);
  gtk_main();
  return 0;
}
