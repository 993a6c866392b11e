#include "ui/settings_page/preferencia_segmentada.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

GtkWidget* PreferenciaSegmentada(const std::string& chave, const char* icone, const std::string& titulo,
                                 const std::string& descricao, const std::vector<OpcaoSegmentada>& opcoes,
                                 const std::string& valorAtual, std::function<void(const std::string&)> aoMudar) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_name(linha, chave.c_str());
  gtk_container_set_border_width(GTK_CONTAINER(linha), 6);
  GtkWidget* img = gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_style_context_add_class(gtk_widget_get_style_context(img), "dim-label");
  gtk_widget_set_valign(img, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(linha), img, FALSE, FALSE, 0);
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  GtkWidget* t = gtk_label_new(titulo.c_str());
  gtk_label_set_xalign(GTK_LABEL(t), 0);
  gtk_box_pack_start(GTK_BOX(coluna), t, FALSE, FALSE, 0);
  GtkWidget* d = gtk_label_new(descricao.c_str());
  gtk_label_set_xalign(GTK_LABEL(d), 0);
  gtk_label_set_line_wrap(GTK_LABEL(d), TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(d), "dim-label");
  PangoAttrList* at = pango_attr_list_new();
  pango_attr_list_insert(at, pango_attr_size_new_absolute(12 * PANGO_SCALE));
  gtk_label_set_attributes(GTK_LABEL(d), at);
  pango_attr_list_unref(at);
  gtk_box_pack_start(GTK_BOX(coluna), d, FALSE, FALSE, 0);
  GtkWidget* chips = gtk_flow_box_new();
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(chips), GTK_SELECTION_NONE);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(chips), 7);
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(chips), 7);
  gtk_flow_box_set_homogeneous(GTK_FLOW_BOX(chips), FALSE);
  auto f = std::make_shared<std::function<void(const std::string&)>>(std::move(aoMudar));
  for (const auto& o : opcoes) {
    GtkWidget* chip = gtk_toggle_button_new_with_label(o.rotulo.c_str());
    gtk_widget_set_name(chip, (chave + "-" + o.valor).c_str());
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(chip), o.valor == valorAtual);
    gtk::aoClicar(chip, [f, v = o.valor] {
      if (*f) (*f)(v);
    });
    gtk_container_add(GTK_CONTAINER(chips), chip);
  }
  gtk_box_pack_start(GTK_BOX(coluna), chips, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), coluna, TRUE, TRUE, 0);
  return linha;
}

} // namespace zerezi
