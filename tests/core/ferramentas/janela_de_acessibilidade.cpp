// The window the device-control test reads and drives: a named field, a
// password field, a button and a check box. What a person would see happen
// is appended, one line each, to the file named by the only argument.
#include <gtk/gtk.h>

#include <cstdio>
#include <string>

namespace {

std::string gRegistro;

void registrar(const std::string& linha) {
  if (FILE* f = std::fopen(gRegistro.c_str(), "a")) {
    std::fprintf(f, "%s\n", linha.c_str());
    std::fclose(f);
  }
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  gRegistro = argv[1];
  gtk_init(&argc, &argv);
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(janela), "Janela de teste");
  gtk_window_set_default_size(GTK_WINDOW(janela), 420, 220);
  gtk_window_move(GTK_WINDOW(janela), 40, 40);
  GtkWidget* grade = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grade), 8);
  gtk_grid_set_column_spacing(GTK_GRID(grade), 8);
  gtk_container_set_border_width(GTK_CONTAINER(grade), 12);

  GtkWidget* campo = gtk_entry_new();
  atk_object_set_name(gtk_widget_get_accessible(campo), "Nome");
  gtk_widget_set_hexpand(campo, TRUE);
  g_signal_connect(campo, "changed", G_CALLBACK(+[](GtkEditable* e, gpointer) {
                     gchar* t = gtk_editable_get_chars(e, 0, -1);
                     registrar(std::string("texto:") + t);
                     g_free(t);
                   }),
                   nullptr);
  g_signal_connect(campo, "activate", G_CALLBACK(+[](GtkEntry*, gpointer) { registrar("enter"); }), nullptr);

  GtkWidget* senha = gtk_entry_new();
  gtk_entry_set_visibility(GTK_ENTRY(senha), FALSE);
  gtk_entry_set_text(GTK_ENTRY(senha), "segredo-123");
  atk_object_set_name(gtk_widget_get_accessible(senha), "Senha");

  GtkWidget* botao = gtk_button_new_with_label("Confirmar");
  g_signal_connect(botao, "clicked", G_CALLBACK(+[](GtkButton*, gpointer) { registrar("clicou"); }), nullptr);
  GtkWidget* marca = gtk_check_button_new_with_label("Lembrar de mim");

  gtk_grid_attach(GTK_GRID(grade), gtk_label_new("Nome:"), 0, 0, 1, 1);
  gtk_grid_attach(GTK_GRID(grade), campo, 1, 0, 1, 1);
  gtk_grid_attach(GTK_GRID(grade), gtk_label_new("Senha:"), 0, 1, 1, 1);
  gtk_grid_attach(GTK_GRID(grade), senha, 1, 1, 1, 1);
  gtk_grid_attach(GTK_GRID(grade), marca, 1, 2, 1, 1);
  gtk_grid_attach(GTK_GRID(grade), botao, 1, 3, 1, 1);
  gtk_container_add(GTK_CONTAINER(janela), grade);
  g_signal_connect(janela, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(janela);
  g_timeout_add(300, +[](gpointer) -> gboolean {
    registrar("pronta");
    return G_SOURCE_REMOVE;
  }, nullptr);
  gtk_main();
  return 0;
}
