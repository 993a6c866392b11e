#include "ui/conversa_entre_pessoas/grade_de_fotos_da_conversa.hpp"

#include <gtk/gtk.h>

#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace grade_de_fotos_detalhe {

constexpr int kLargura = 300;
constexpr int kEspaco = 3;
constexpr int kRaio = 6;

// Clips its child to rounded corners, so a photo of any shape fills its cell.
gboolean recortar(GtkWidget* w, cairo_t* cr, gpointer) {
  GtkWidget* filho = gtk_bin_get_child(GTK_BIN(w));
  if (!filho) return TRUE;
  cairo_save(cr);
  gtk::retanguloArredondado(cr, 0, 0, gtk_widget_get_allocated_width(w), gtk_widget_get_allocated_height(w), kRaio);
  cairo_clip(cr);
  gtk_container_propagate_draw(GTK_CONTAINER(w), filho, cr);
  cairo_restore(cr);
  return TRUE;
}

} // namespace grade_de_fotos_detalhe

FormaDaGrade formaDaGrade(int n) {
  using namespace grade_de_fotos_detalhe;
  if (n < 2) return {};
  return {2, (n + 1) / 2, (kLargura - kEspaco) / 2};
}

GtkWidget* GradeDeFotosDaConversa(const std::vector<GtkWidget*>& fotos) {
  using namespace grade_de_fotos_detalhe;
  if (fotos.empty()) return nullptr;
  if (fotos.size() == 1) return fotos.front();
  const FormaDaGrade forma = formaDaGrade(int(fotos.size()));
  GtkWidget* grade = gtk_grid_new();
  gtk_widget_set_name(grade, "conversa-grade-de-fotos");
  gtk_grid_set_row_spacing(GTK_GRID(grade), kEspaco);
  gtk_grid_set_column_spacing(GTK_GRID(grade), kEspaco);
  gtk_grid_set_column_homogeneous(GTK_GRID(grade), TRUE);
  gtk_widget_set_size_request(grade, kLargura, -1);
  gtk_widget_set_halign(grade, GTK_ALIGN_START);
  for (std::size_t i = 0; i < fotos.size(); ++i) {
    GtkWidget* celula = gtk_event_box_new();
    gtk_widget_set_name(celula, "conversa-celula-da-foto");
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(celula), FALSE);
    gtk_widget_set_size_request(celula, forma.lado, forma.lado);
    g_signal_connect(celula, "draw", G_CALLBACK(recortar), nullptr);
    gtk_widget_set_hexpand(fotos[i], TRUE);
    gtk_widget_set_vexpand(fotos[i], TRUE);
    gtk_container_add(GTK_CONTAINER(celula), fotos[i]);
    gtk_grid_attach(GTK_GRID(grade), celula, int(i % forma.colunas), int(i / forma.colunas), 1, 1);
  }
  return grade;
}

} // namespace zerezi
