#pragma once
// The skills and connections hub, at its least: its connections tab with the
// official connectors block.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

GtkWidget* HabilidadesPage(AppState& estado, bool embutida);

// Registers the hub as the "habilidades" page.
void instalarPaginaDeHabilidades();

} // namespace zerezi
