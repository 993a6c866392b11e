#pragma once
// "Automações do Zerezi": the person's hooks and installed plug-ins.
#include <functional>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// Named "automacoes-zerezi-page"; rebuilds on each change of either catalogue.
GtkWidget* AutomacoesZereziPage(AppState& estado, bool embutida);
// Registers the page under the settings id "automacoes-zerezi".
void instalarPaginaDeAutomacoesZerezi();

// Filled by the plug-in store and the manifest reader when they are present;
// while one is empty its button on the page is insensitive. Each completes
// when its work is over (the store closed, the file installed or refused),
// and the page then rebuilds. `pagina` is the page they were started from.
extern std::function<base::Tarefa<void>(AppState& estado, GtkWidget* pagina)> abrirLojaDePlugins;
extern std::function<base::Tarefa<void>(AppState& estado, GtkWidget* pagina)> instalarPluginDeArquivo;

} // namespace zerezi
