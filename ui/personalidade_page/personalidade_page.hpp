#pragma once
// How the assistant answers: one of five tones and the person's own instruction.
#include <optional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

GtkWidget* PersonalidadePage(AppState& estado, bool embutida = false);
// Registers the page as "personalidade" for the settings, the rail and the menus.
void instalarPaginaDePersonalidade();

} // namespace zerezi
