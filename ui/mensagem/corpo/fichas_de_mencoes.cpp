#include "ui/mensagem/corpo/fichas_de_mencoes.hpp"

#include <gtk/gtk.h>

#include <nlohmann/json.hpp>

#include "data/registros/content_part.hpp"
#include "ui/mensagem/corpo/citacoes.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"

namespace zerezi {

std::vector<std::string> rotulosDasMencoes(const std::vector<ContentPart>& partes) {
  std::vector<std::string> rotulos;
  int vistas = 0;
  for (const auto& p : partes) {
    if (p.type() != "mencao") continue;
    if (++vistas > 8) break;
    if (!p.text()) continue;
    const auto j = nlohmann::json::parse(*p.text(), nullptr, false);
    if (!j.is_object()) continue;
    auto r = j.find("rotulo");
    if (r != j.end() && r->is_string()) rotulos.push_back(r->get<std::string>());
  }
  return rotulos;
}

GtkWidget* FichasDeMencoesDaMensagem(const std::vector<ContentPart>& partes) {
  const auto rotulos = rotulosDasMencoes(partes);
  if (rotulos.empty()) return nullptr;
  GtkWidget* fluxo = fileiraDeFichas("fichas-de-mencoes", 4);
  for (const auto& r : rotulos) {
    GtkWidget* ficha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 3);
    adicionarClasse(ficha, "ficha-de-mencao");
    gtk_box_pack_start(GTK_BOX(ficha), gtk_image_new_from_icon_name("mail-send-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                       FALSE, 0);
    GtkWidget* l = gtk_label_new(r.c_str());
    gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
    gtk_label_set_max_width_chars(GTK_LABEL(l), 28); // about 220 px at the small size
    PangoAttrList* a = pango_attr_list_new();
    pango_attr_list_insert(a, pango_attr_size_new(11 * PANGO_SCALE));
    gtk_label_set_attributes(GTK_LABEL(l), a);
    pango_attr_list_unref(a);
    gtk_box_pack_start(GTK_BOX(ficha), l, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(fluxo), ficha);
  }
  gtk_widget_show_all(fluxo);
  return fluxo;
}

} // namespace zerezi
