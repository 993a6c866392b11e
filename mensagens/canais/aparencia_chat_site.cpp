#include "mensagens/canais/aparencia_chat_site.hpp"

#include <gtk/gtk.h>

namespace zerezi {

// Placeholders until the appearance section and the preview land.
nlohmann::ordered_json aparenciaPadraoDoSite(const nlohmann::json*) { return nlohmann::ordered_json::object(); }
GtkWidget* PreviaDoChatSite(EntradasDaPrevia) { return gtk_drawing_area_new(); }
void atualizarPreviaDoChatSite(GtkWidget*, EntradasDaPrevia) {}
GtkWidget* AparenciaDoChatSite(EntradasDaAparencia) { return gtk_box_new(GTK_ORIENTATION_VERTICAL, 0); }
void atualizarAparenciaDoChatSite(GtkWidget*, EntradasDaAparencia) {}

} // namespace zerezi
