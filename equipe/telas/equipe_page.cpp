#include "equipe/telas/equipe_page.hpp"

#include <gtk/gtk.h>

namespace zerezi {

// Placeholders until the pages are built.
GtkWidget *ConfiguracoesDaEquipePage(std::string, std::string) {
  return gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
}
void abrirConfiguracoesDaEquipe(std::string, std::string) {}
void abrirEquipePage(AppState &, std::string, std::string, std::string) {}

} // namespace zerezi
