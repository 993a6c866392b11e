#pragma once
// "Loja de plugins": the plug-ins the store publishes, each installable
// once, switched off, after its sheet was read.
#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// Named "loja-plugins-page"; loads the store's index when built.
GtkWidget* LojaPluginsPage();
// Pushes the store over `pagina` on its navigator; completes once the store
// page is gone.
base::Tarefa<void> abrirLojaDePluginsSobre(GtkWidget* pagina);
// Gives the hooks page its "Loja".
void instalarLojaDePlugins();

} // namespace zerezi
