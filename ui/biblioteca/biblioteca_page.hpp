#pragma once
// The media library: every file of the conversations, or of one conversation.
#include <optional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

GtkWidget* BibliotecaPage(AppState& estado, std::optional<std::string> conversaId = std::nullopt, bool embutida = false);
// Registers the page as "biblioteca" for the settings, the rail and the menus.
void instalarPaginaDaBiblioteca();

} // namespace zerezi
