#pragma once
// The notice and the usage-reset gift to every account, run from the
// accounts page's bar. Results and failures are top notices over `pagina`;
// nothing is shown once the page is gone.
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

namespace envios_para_todos {

base::Tarefa<void> avisoParaTodos(AppState& estado, GtkWidget* pagina);
base::Tarefa<void> redefinicoesParaTodos(AppState& estado, GtkWidget* pagina);

// "reset-uso-" and a fresh version-4 UUID.
std::string idDoPresente();

} // namespace envios_para_todos
} // namespace zerezi
