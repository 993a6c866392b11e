#include <gtk/gtk.h>

#include <nlohmann/json.hpp>

#include "ui/equipe/logo_da_equipe.hpp"

namespace zerezi {

// Placeholders until the identity is completed.
GtkWidget *LogoDaEquipe(const OpcoesDaLogo &o) {
  GtkWidget *l = gtk_label_new(o.nome.c_str());
  gtk_widget_set_name(l, "logo-da-equipe");
  return l;
}
void atualizarLogoDaEquipe(GtkWidget *, const OpcoesDaLogo &) {}
GtkWidget *SeletorDeCorDaEquipe(const std::string &, const std::string &,
                                std::function<void(std::string)>) {
  return gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
}
nlohmann::json logoParaEnviar(std::string_view) {
  return nlohmann::json::object();
}

} // namespace zerezi
